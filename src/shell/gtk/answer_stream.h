// The body of an answer on one of our schemes, read in small pieces.
//
// WebKit hands a scheme's answer to the web process one read at a time, and sends a message of
// more than 4 KiB through a shared-memory mapping of its own, made and unmapped for that one
// message: for a snapshot of tens of megabytes that costs more than all the rest. A read of at
// most kAnswerReadSize bytes stays inside the socket's message.
#pragma once

#include <gio/gio.h>

#include <cstddef>
#include <string>

namespace qs {

inline constexpr std::size_t kAnswerReadSize = 3584;  // 4 KiB less room for the message's own header

// A stream that owns the text and reads it where it is; pollable and always readable, so that
// asynchronous reads run on the caller's main context, not on a thread.
GInputStream* answer_stream_new(std::string body);

}  // namespace qs
