// Writing a record through its JSON form (json_form.h), its members in the form's order or in the
// byte order of their keys.
#pragma once

#include "composition/json_writer.h"
#include "library/json_form.h"
#include "library/records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace qs {

// The order of an object's keys: the record's field order, which the page reads, or byte order,
// which the command line prints.
enum class KeyOrder { Record, Sorted };

// A member by the type of its value.
void write_member(JsonObjectWriter& object, std::string_view key, std::int64_t value, KeyOrder order);
void write_member(JsonObjectWriter& object, std::string_view key, std::optional<std::int64_t> value, KeyOrder order);
void write_member(JsonObjectWriter& object, std::string_view key, bool value, KeyOrder order);
void write_member(JsonObjectWriter& object, std::string_view key, std::string_view text, KeyOrder order);
void write_member(JsonObjectWriter& object, std::string_view key, const std::string& text, KeyOrder order);
void write_member(JsonObjectWriter& object, std::string_view key, std::optional<std::string_view> text, KeyOrder order);
void write_member(JsonObjectWriter& object, std::string_view key, const std::optional<std::string>& text,
                  KeyOrder order);
void write_member(JsonObjectWriter& object, std::string_view key, const std::vector<std::int64_t>& values,
                  KeyOrder order);
void write_member(JsonObjectWriter& object, std::string_view key, const std::vector<std::string>& texts,
                  KeyOrder order);
void write_member(JsonObjectWriter& object, std::string_view key, BlockMode mode, KeyOrder order);
void write_member(JsonObjectWriter& object, std::string_view key, Theme theme, KeyOrder order);
void write_member(JsonObjectWriter& object, std::string_view key, ViewMode mode, KeyOrder order);
void write_member(JsonObjectWriter& object, std::string_view key, OrderBy order_by, KeyOrder order);
void write_member(JsonObjectWriter& object, std::string_view key, std::optional<GroupBy> group_by, KeyOrder order);
void write_member(JsonObjectWriter& object, std::string_view key, EditorField field, KeyOrder order);

// Appends the record's object with every member in `order`.
template <const auto& Form, typename Record>
void write_form(std::string& out, const Record& record, KeyOrder order) {
  JsonObjectWriter object(out);
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    if (order == KeyOrder::Record) {
      (write_member(object, std::get<I>(Form.members).key, form_value<Form, I>(record), order), ...);
    } else {
      (write_member(object, std::get<Form.sorted[I]>(Form.members).key, form_value<Form, Form.sorted[I]>(record),
                    order),
       ...);
    }
  }
  (std::make_index_sequence<std::remove_cvref_t<decltype(Form)>::kSize>());
  object.close();
}

// The JSON form of each record type that has one, as `static constexpr auto kForm`.
template <typename Record>
struct JsonFormOf;

template <typename Record>
concept HasJsonForm = requires {
  JsonFormOf<Record>::kForm;
};

template <HasJsonForm Record>
void write_record_json(std::string& out, const Record& record, KeyOrder order) {
  write_form<JsonFormOf<Record>::kForm>(out, record, order);
}

template <HasJsonForm Record>
void write_member(JsonObjectWriter& object, std::string_view key, const Record& record, KeyOrder order) {
  write_record_json(object.key(key), record, order);
}

// The record's object, or null.
template <HasJsonForm Record>
void write_member(JsonObjectWriter& object, std::string_view key, const std::optional<Record>& record, KeyOrder order) {
  if (record) {
    write_record_json(object.key(key), *record, order);
  } else {
    object.key(key).append("null");
  }
}

// An array of the records' objects; a pointer stands for the record it points to.
template <typename Record>
void write_records_json(std::string& out, const std::vector<Record>& records, KeyOrder order) {
  JsonArrayWriter array(out);
  for (const Record& record : records) {
    if constexpr (std::is_pointer_v<Record>) {
      write_record_json(array.item(), *record, order);
    } else {
      write_record_json(array.item(), record, order);
    }
  }
  array.close();
}

template <typename Record>
void write_member(JsonObjectWriter& object, std::string_view key, const std::vector<Record>& records, KeyOrder order) {
  write_records_json(object.key(key), records, order);
}

}  // namespace qs
