#include "library/json_value_read.h"

#include <limits>

#include "platform/text_result.h"

namespace qs {

TextResult<void> read_json_into(const nlohmann::json& value, std::int64_t& out, JsonPlace) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::number_integer: out = value.get<std::int64_t>(); return {};
    case Type::number_unsigned: {
      const auto unsigned_value = value.get<std::uint64_t>();
      if (unsigned_value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return std::unexpected("invalid value: integer `" + std::to_string(unsigned_value) + "`, expected i64");
      }
      out = static_cast<std::int64_t>(unsigned_value);
      return {};
    }
    default: return std::unexpected(invalid_type_message(value, "i64"));
  }
}

TextResult<void> read_json_into(const nlohmann::json& value, std::string& out, JsonPlace) {
  const auto* text = value.get_ptr<const nlohmann::json::string_t*>();
  if (text == nullptr) return std::unexpected(invalid_type_message(value, "a string"));
  out = *text;
  return {};
}

TextResult<void> read_json_into(const nlohmann::json& value, bool& out, JsonPlace) {
  const auto* flag = value.get_ptr<const nlohmann::json::boolean_t*>();
  if (flag == nullptr) return std::unexpected(invalid_type_message(value, "a boolean"));
  out = *flag;
  return {};
}

}  // namespace qs
