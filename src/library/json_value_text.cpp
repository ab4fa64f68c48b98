/*
 * Words a parsed JSON value for an "invalid type" message and lists the names that would have been
 * accepted. describe_json_value chooses a phrase by the value's stored type, passing strings
 * through escaped_in_quotes and doubles through float_text; invalid_type_message puts that phrase
 * before the caller's expectation. expected_names works apart from them and gives an empty string
 * for an empty span.
 */
#include "library/json_value_text.h"

#include <charconv>
#include <cstdint>
#include <cstdio>

namespace qs {

namespace {

// The string between double quotes with backslash escapes.
std::string escaped_in_quotes(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, a UTF-8 byte such as 0xc3 is negative and would pass the `< 0x20`
    // test; as unsigned it is 195 and is copied unchanged.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (byte < 0x20 || byte == 0x7f) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u{%x}", byte);
          out += escape;
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

// The shortest decimal form that reads back as the same number; a whole number keeps ".0".
std::string float_text(double value) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, ec == std::errc() ? end : buffer);
  // The letters catch what must not get ".0": "1e+30" by its e, "inf" and "nan" by their n. The
  // text "7" has none of them and becomes "7.0".
  if (text.find_first_of(".eni") == std::string::npos) text += ".0";
  return text;
}

}  // namespace

std::string describe_json_value(const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::null:
    case Type::discarded: return "null";
    case Type::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Type::number_integer: return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case Type::number_unsigned: return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case Type::number_float: return "floating point `" + float_text(value.get<double>()) + "`";
    case Type::string: return "string " + escaped_in_quotes(*value.get_ptr<const nlohmann::json::string_t*>());
    case Type::array: return "sequence";
    case Type::object: return "map";
    case Type::binary: return "byte array";
  }
  return "null";
}

std::string invalid_type_message(const nlohmann::json& found, std::string_view expected) {
  std::string message = "invalid type: " + describe_json_value(found) + ", expected ";
  message += expected;
  return message;
}

std::string expected_names(std::span<const std::string_view> names) {
  std::string out;
  if (names.size() >= 3) out += "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += names.size() == 2 ? " or " : ", ";
    out += '`';
    out += names[i];
    out += '`';
  }
  return out;
}

}  // namespace qs
