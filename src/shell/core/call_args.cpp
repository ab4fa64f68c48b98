#include "shell/core/call_args.h"

#include <limits>

#include "platform/text_result.h"
#include "platform/try.h"

namespace qs {
namespace {

std::string_view type_name(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return "a boolean";
    case nlohmann::json::value_t::string: return "a string";
    case nlohmann::json::value_t::array: return "an array";
    case nlohmann::json::value_t::object: return "an object";
    case nlohmann::json::value_t::number_float: return "a fraction";
    default: return "an integer";
  }
}

std::string wrong_type(const Call& call, std::string_view key, std::string_view expected, const nlohmann::json& value) {
  return invalid_argument_text(
      call, key, std::string(expected) + " was expected, " + std::string(type_name(value)) + " was given");
}

std::optional<std::int64_t> as_int64(const nlohmann::json& value) {
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return std::nullopt;
}

}  // namespace

std::string invalid_argument_text(const Call& call, std::string_view key, std::string_view reason) {
  return "Invalid argument `" + std::string(key) + "` of command `" + call.command + "`: " + std::string(reason) + ".";
}

TextResult<const nlohmann::json*> value_arg(const Call& call, std::string_view key) {
  if (call.args.is_object()) {
    if (auto found = call.args.find(key); found != call.args.end()) return &*found;
  }
  return std::unexpected("Missing argument `" + std::string(key) + "` of command `" + call.command + "`.");
}

TextResult<std::string> string_arg(const Call& call, std::string_view key) {
  const nlohmann::json* value = QS_TRY(value_arg(call, key));
  if (!value->is_string()) return std::unexpected(wrong_type(call, key, "a string", *value));
  return value->get<std::string>();
}

TextResult<std::optional<std::string>> optional_string_arg(const Call& call, std::string_view key) {
  auto value = value_arg(call, key);
  if (!value || (*value)->is_null()) return std::optional<std::string>();
  if (!(*value)->is_string()) return std::unexpected(wrong_type(call, key, "a string or null", **value));
  return std::optional<std::string>((*value)->get<std::string>());
}

TextResult<double> number_arg(const Call& call, std::string_view key) {
  const nlohmann::json* value = QS_TRY(value_arg(call, key));
  if (!value->is_number()) return std::unexpected(wrong_type(call, key, "a number", *value));
  return value->get<double>();
}

TextResult<std::int64_t> int64_arg(const Call& call, std::string_view key) {
  const nlohmann::json* value = QS_TRY(value_arg(call, key));
  if (!value->is_number()) return std::unexpected(wrong_type(call, key, "an integer", *value));
  std::optional<std::int64_t> integer = as_int64(*value);
  if (!integer) return std::unexpected(invalid_argument_text(call, key, "the number is not a signed 64-bit integer"));
  return *integer;
}

TextResult<const nlohmann::json*> array_arg(const Call& call, std::string_view key) {
  const nlohmann::json* value = QS_TRY(value_arg(call, key));
  if (!value->is_array()) return std::unexpected(wrong_type(call, key, "an array", *value));
  return value;
}

TextResult<std::vector<std::int64_t>> int64_array_arg(const Call& call, std::string_view key) {
  const nlohmann::json* array = QS_TRY(array_arg(call, key));
  std::vector<std::int64_t> out;
  out.reserve(array->size());
  for (const nlohmann::json& element : *array) {
    std::optional<std::int64_t> integer = as_int64(element);
    if (!integer) {
      return std::unexpected(
          invalid_argument_text(call, key,
                                "every element must be a signed 64-bit integer, " + std::string(type_name(element)) +
                                    (element.is_number_integer() ? " out of range" : "") + " was given"));
    }
    out.push_back(*integer);
  }
  return out;
}

}  // namespace qs
