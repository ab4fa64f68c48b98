#include "library/records.h"

namespace qs {

namespace {

template <typename E, std::size_t N>
std::optional<E> parse_text(const EnumTexts<E, N>& table, std::string_view text) {
  for (const auto& [value, name] : table) {
    if (name == text) return value;
  }
  return std::nullopt;
}

template <typename E, std::size_t N>
std::string_view text_of(const EnumTexts<E, N>& table, E value) {
  for (const auto& [v, name] : table) {
    if (v == value) return name;
  }
  return {};
}

}  // namespace

std::string_view block_mode_text(BlockMode mode) { return text_of(kBlockModeTexts, mode); }
std::string_view theme_text(Theme theme) { return text_of(kThemeTexts, theme); }
std::string_view view_mode_text(ViewMode mode) { return text_of(kViewModeTexts, mode); }
std::string_view order_by_text(OrderBy order) { return text_of(kOrderByTexts, order); }
std::string_view group_by_text(GroupBy group) { return text_of(kGroupByTexts, group); }
std::string_view editor_field_text(EditorField field) { return text_of(kEditorFieldTexts, field); }

std::optional<BlockMode> parse_block_mode(std::string_view text) { return parse_text(kBlockModeTexts, text); }
std::optional<Theme> parse_theme(std::string_view text) { return parse_text(kThemeTexts, text); }
std::optional<ViewMode> parse_view_mode(std::string_view text) { return parse_text(kViewModeTexts, text); }
std::optional<OrderBy> parse_order_by(std::string_view text) { return parse_text(kOrderByTexts, text); }
std::optional<GroupBy> parse_group_by(std::string_view text) { return parse_text(kGroupByTexts, text); }

bool is_allowed_interface_scale(std::int64_t scale) {
  switch (scale) {
    case 80:
    case 90:
    case 100:
    case 110:
    case 120: return true;
    default: return false;
  }
}

}  // namespace qs
