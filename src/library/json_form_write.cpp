#include "library/json_form_write.h"

namespace qs {

void write_member(JsonObjectWriter& object, std::string_view key, std::int64_t value, KeyOrder) {
  object.int_field(key, value);
}
void write_member(JsonObjectWriter& object, std::string_view key, std::optional<std::int64_t> value, KeyOrder) {
  object.optional_int_field(key, value);
}
void write_member(JsonObjectWriter& object, std::string_view key, bool value, KeyOrder) {
  object.bool_field(key, value);
}
void write_member(JsonObjectWriter& object, std::string_view key, std::string_view text, KeyOrder) {
  object.text_field(key, text);
}
void write_member(JsonObjectWriter& object, std::string_view key, const std::string& text, KeyOrder) {
  object.text_field(key, text);
}
void write_member(JsonObjectWriter& object, std::string_view key, std::optional<std::string_view> text, KeyOrder) {
  object.optional_text_field(key, text);
}
void write_member(JsonObjectWriter& object, std::string_view key, const std::optional<std::string>& text, KeyOrder) {
  object.optional_text_field(key, text ? std::optional<std::string_view>(*text) : std::nullopt);
}
void write_member(JsonObjectWriter& object, std::string_view key, const std::vector<std::int64_t>& values, KeyOrder) {
  object.int_list_field(key, values);
}
void write_member(JsonObjectWriter& object, std::string_view key, const std::vector<std::string>& texts, KeyOrder) {
  object.text_list_field(key, texts);
}
void write_member(JsonObjectWriter& object, std::string_view key, BlockMode mode, KeyOrder) {
  object.text_field(key, block_mode_text(mode));
}
void write_member(JsonObjectWriter& object, std::string_view key, Theme theme, KeyOrder) {
  object.text_field(key, theme_text(theme));
}
void write_member(JsonObjectWriter& object, std::string_view key, ViewMode mode, KeyOrder) {
  object.text_field(key, view_mode_text(mode));
}
void write_member(JsonObjectWriter& object, std::string_view key, OrderBy order_by, KeyOrder) {
  object.text_field(key, order_by_text(order_by));
}
void write_member(JsonObjectWriter& object, std::string_view key, std::optional<GroupBy> group_by, KeyOrder) {
  object.optional_text_field(key, group_by ? std::optional(group_by_text(*group_by)) : std::nullopt);
}

void write_member(JsonObjectWriter& object, std::string_view key, EditorField field, KeyOrder) {
  object.text_field(key, editor_field_text(field));
}

}  // namespace qs
