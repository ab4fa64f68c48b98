// How the JSON input readers describe what they found and what they expected.
#pragma once

#include <nlohmann/json.hpp>

#include <span>
#include <string>
#include <string_view>

namespace qs {

// "null", "boolean `true`", "integer `7`", "floating point `7.0`", "string \"x\"", "sequence", "map".
std::string describe_json_value(const nlohmann::json& value);
// "invalid type: <description of found>, expected <expected>".
std::string invalid_type_message(const nlohmann::json& found, std::string_view expected);
// Names in backticks: "`a`", "`a` or `b`", or "one of `a`, `b`, `c`".
std::string expected_names(std::span<const std::string_view> names);

}  // namespace qs
