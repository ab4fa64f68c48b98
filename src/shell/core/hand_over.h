// The message a later start of the program sends the running instance: its working folder and
// its arguments. A 4-byte big-endian length, then each text ended by a NUL byte, the working
// folder first, then the arguments, the program path first.
#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_result.h"

namespace qs {

struct SecondStart {
  std::vector<std::string> args;  // the program path first
  std::string working_dir;        // empty when the start could not read its own
};

// The most a message may carry after its length.
inline constexpr std::size_t kMaxHandOverPayload = 64 * 1024;

// The whole message. Fails when a text holds a NUL byte or the message is over the bound, with a
// reason in a few words without a final full stop.
TextResult<std::string> encode_hand_over(const SecondStart& start);

// The payload's length, from the first 4 bytes; none when it is 0 or over the bound.
std::optional<std::size_t> hand_over_payload_size(const std::array<unsigned char, 4>& header);

// The start the payload describes; none when a text is not NUL-ended or the program path is
// missing.
std::optional<SecondStart> decode_hand_over_payload(std::string_view payload);

}  // namespace qs
