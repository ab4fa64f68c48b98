// Reading a record of named fields from parsed JSON input, in its object form (keys) or its array
// form (the fields' values in declaration order). Shared by the Change, Block and BlockOption
// readers, which differ only in the arguments they pass.
#pragma once

#include "library/json_form.h"
#include "library/json_value_read.h"
#include "platform/text_result.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace qs {

template <typename R>
struct JsonField {
  std::string_view key;
  Required required;
  TextResult<void> (*read)(const nlohmann::json& value, R& record, JsonPlace place);
};

template <typename>
struct MemberPointer;
template <typename R, typename T>
struct MemberPointer<T R::*> {
  using Record = R;
  using Value = T;
};

template <auto Member>
TextResult<void> read_json_member(const nlohmann::json& value, typename MemberPointer<decltype(Member)>::Record& record,
                                  JsonPlace place) {
  return read_json_into(value, record.*Member, place);
}

// The field of `key` read into `Member` by the read_json_into of its type.
template <auto Member>
constexpr JsonField<typename MemberPointer<decltype(Member)>::Record> json_field(std::string_view key,
                                                                                 Required required) {
  return {key, required, &read_json_member<Member>};
}

// The fields of a record's JSON form whose members are all data members of the record.
template <typename R, const auto& Form>
constexpr auto json_fields_of_form() {
  return []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<JsonField<R>, sizeof...(I)>{json_field<std::get<I>(Form.members).get>(
        std::get<I>(Form.members).key, std::get<I>(Form.members).required)...};
  }
  (std::make_index_sequence<std::remove_cvref_t<decltype(Form)>::kSize>());
}

enum class OtherKeys {
  Ignore,           // keys that are no field are skipped with their values
  RefuseAllButType  // such a key is an error, except "type", which names the record's kind
};

// Entries in ascending byte order of their keys (the order of nlohmann's object), then the first
// missing required field in declaration order.
template <typename R>
TextResult<void> read_json_object_fields(const nlohmann::json& object, std::span<const JsonField<R>> fields, R& record,
                                         JsonPlace place, OtherKeys other_keys) {
  std::vector<bool> met(fields.size(), false);
  for (const auto& [key, value] : object.get_ref<const nlohmann::json::object_t&>()) {
    std::optional<std::size_t> index;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].key == key) index = i;
    }
    if (!index) {
      if (other_keys == OtherKeys::Ignore || key == "type") continue;
      std::vector<std::string_view> keys;
      for (const auto& field : fields) keys.push_back(field.key);
      return std::unexpected("unknown field `" + key + "`, expected " + expected_names(keys));
    }
    QS_TRY(fields[*index].read(value, record, place));
    met[*index] = true;
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].required == Required::Yes && !met[i])
      return std::unexpected("missing field `" + std::string(fields[i].key) + "`");
  }
  return {};
}

struct JsonArrayShape {
  std::size_t first = 0;    // elements before the fields' (the kind's tag)
  std::size_t needed = 0;   // the fields' elements that must be there; after them an optional field may be left off
  std::string description;  // what a too short array was expected to be
  std::string too_long;     // what a too long array was expected to be
};

// The elements present are read in order first; then a missing element is reported by the index
// of its field, and a surplus by the number of field elements.
template <typename R>
TextResult<void> read_json_array_fields(const nlohmann::json& array, std::span<const JsonField<R>> fields, R& record,
                                        JsonPlace place, const JsonArrayShape& shape) {
  const std::size_t count = array.size() > shape.first ? array.size() - shape.first : 0;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i < count) {
      QS_TRY(fields[i].read(array[shape.first + i], record, place));
    } else if (i < shape.needed || fields[i].required == Required::Yes) {
      return std::unexpected("invalid length " + std::to_string(i) + ", expected " + shape.description);
    }
  }
  if (count > fields.size()) {
    return std::unexpected("invalid length " + std::to_string(count) + ", expected " + shape.too_long);
  }
  return {};
}

}  // namespace qs
