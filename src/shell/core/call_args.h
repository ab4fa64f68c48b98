// Reading one argument of a call. A failure is the bridge's text for the page, naming the
// argument and the command: "Missing argument `width` of command `set_drag_region`." or
// "Invalid argument `width` of command `set_drag_region`: <reason>."
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_result.h"
#include "shell/core/call.h"

namespace qs {

// The text for an argument that is there but cannot be used; the reason is one short clause.
std::string invalid_argument_text(const Call& call, std::string_view key, std::string_view reason);

// The value of any JSON type; missing fails.
TextResult<const nlohmann::json*> value_arg(const Call& call, std::string_view key);
TextResult<std::string> string_arg(const Call& call, std::string_view key);
// A string, or nothing for null or a missing key.
TextResult<std::optional<std::string>> optional_string_arg(const Call& call, std::string_view key);
// Any JSON number, integer or fraction, as a 64-bit floating-point value.
TextResult<double> number_arg(const Call& call, std::string_view key);
// A JSON integer within the signed 64-bit range.
TextResult<std::int64_t> int64_arg(const Call& call, std::string_view key);
// A JSON array, its elements unread.
TextResult<const nlohmann::json*> array_arg(const Call& call, std::string_view key);
// A JSON array of integers, each within the signed 64-bit range.
TextResult<std::vector<std::int64_t>> int64_array_arg(const Call& call, std::string_view key);

}  // namespace qs
