// Reading plain values (integers, texts, booleans, lists) out of parsed JSON input. Each reader
// fills its target or answers the message for the first problem met.
#pragma once

#include "library/json_value_text.h"
#include "library/library_error.h"
#include "platform/text_result.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace qs {

// Where a value is read: the standalone "blocks" argument of compose_draft, or inside a change.
// The two differ in the message for an over-long array form and in the object form of an
// enumeration value.
enum class JsonPlace { Standalone, InChange };

// A signed 64-bit integer written without fraction or exponent.
TextResult<void> read_json_into(const nlohmann::json& value, std::int64_t& out, JsonPlace place);
TextResult<void> read_json_into(const nlohmann::json& value, std::string& out, JsonPlace place);
TextResult<void> read_json_into(const nlohmann::json& value, bool& out, JsonPlace place);

// A JSON array, its elements read in order; the first element that does not fit ends the reading.
template <typename T>
TextResult<void> read_json_into(const nlohmann::json& value, std::vector<T>& out, JsonPlace place) {
  if (!value.is_array()) return std::unexpected(invalid_type_message(value, "a sequence"));
  out.clear();
  out.reserve(value.size());
  for (const nlohmann::json& element : value) {
    T item{};
    QS_TRY(read_json_into(element, item, place));
    out.push_back(std::move(item));
  }
  return {};
}

// Null gives none; any other value is read as a T.
template <typename T>
TextResult<void> read_json_into(const nlohmann::json& value, std::optional<T>& out, JsonPlace place) {
  if (value.is_null()) {
    out.reset();
    return {};
  }
  T item{};
  QS_TRY(read_json_into(value, item, place));
  out = std::move(item);
  return {};
}

}  // namespace qs
