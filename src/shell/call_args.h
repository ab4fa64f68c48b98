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

#include "shell/call.h"

namespace qs {

template <typename T>
using ArgResult = std::expected<T, std::string>;

// The text for an argument that is there but cannot be used; the reason is one short clause.
std::string invalid_argument_text(const Call& call, std::string_view key, std::string_view reason);

// The value of any JSON type; missing fails.
ArgResult<const nlohmann::json*> value_arg(const Call& call, std::string_view key);
ArgResult<std::string> string_arg(const Call& call, std::string_view key);
// A string, or nothing for null or a missing key.
ArgResult<std::optional<std::string>> optional_string_arg(const Call& call, std::string_view key);
// Any JSON number, integer or fraction, as a 64-bit floating-point value.
ArgResult<double> number_arg(const Call& call, std::string_view key);
// A JSON integer within the signed 64-bit range.
ArgResult<std::int64_t> int64_arg(const Call& call, std::string_view key);
// A JSON array, its elements unread.
ArgResult<const nlohmann::json*> array_arg(const Call& call, std::string_view key);
// A JSON array of integers, each within the signed 64-bit range.
ArgResult<std::vector<std::int64_t>> int64_array_arg(const Call& call, std::string_view key);

}  // namespace qs
