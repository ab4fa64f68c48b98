// The body of an answer on one of our schemes, read in small pieces at a pace.
//
// WebKit hands a scheme's answer to the web process one read at a time, and sends a message of
// more than 4 KiB through a shared-memory mapping of its own, made and unmapped for that one
// message: for a snapshot of tens of megabytes that costs more than all the rest. A read of at
// most kAnswerReadSize bytes stays inside the socket's message.
//
// The web process handles each of those messages on the page's own thread, 30 to 60 us each
// here (about 80 MiB/s at most). Handed out as fast as WebKit reads them, the thousands of
// messages of a large answer arrive faster than that; they pile up behind the page's own work and
// are then handled in one go, and the page draws no frame for hundreds of milliseconds. So after
// its first kAnswerBurst bytes, an answer goes no faster than kAnswerBytesPerSecond (and again so
// after a pause, which gives no more than that burst back): the web process keeps up between
// frames. At 80 MiB/s and more it fell behind again on a loaded machine; at 64 MiB/s a 32 MiB
// answer takes about 0.2 s longer than at full speed. The burst lets the answer of a library of
// about a thousand prompts (3 MiB) go whole at full speed: the page then misses no more than a
// frame or two, where the pace would cost each of its round trips 15 to 20 ms.
#pragma once

#include <gio/gio.h>

#include <cstddef>
#include <string>

namespace qs {

inline constexpr std::size_t kAnswerReadSize = 3584;  // 4 KiB less room for the message's own header
inline constexpr std::size_t kAnswerBurst = 4 << 20;
inline constexpr double kAnswerBytesPerSecond = 64.0 * (1 << 20);

// A stream that owns the text and reads it where it is; pollable, so that asynchronous reads run
// on the caller's main context, not on a thread, and readable as its pace allows (a read made
// anyway, without asking, is not held back).
GInputStream* answer_stream_new(std::string body);

}  // namespace qs
