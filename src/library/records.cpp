#include "library/records.h"

#include <array>
#include <utility>

namespace qs {

namespace {

template <typename E, std::size_t N>
std::optional<E> parse_text(const std::array<std::pair<E, std::string_view>, N>& table, std::string_view text) {
  for (const auto& [value, name] : table) {
    if (name == text) return value;
  }
  return std::nullopt;
}

template <typename E, std::size_t N>
std::string_view text_of(const std::array<std::pair<E, std::string_view>, N>& table, E value) {
  for (const auto& [v, name] : table) {
    if (v == value) return name;
  }
  return {};
}

constexpr std::array<std::pair<BlockMode, std::string_view>, 3> kBlockModes{
    {{BlockMode::One, "one"}, {BlockMode::Many, "many"}, {BlockMode::Fixed, "fixed"}}};
constexpr std::array<std::pair<Theme, std::string_view>, 2> kThemes{{{Theme::Light, "light"}, {Theme::Dark, "dark"}}};
constexpr std::array<std::pair<ViewMode, std::string_view>, 2> kViewModes{
    {{ViewMode::Use, "use"}, {ViewMode::Manage, "manage"}}};
constexpr std::array<std::pair<OrderBy, std::string_view>, 4> kOrders{
    {{OrderBy::Date, "date"}, {OrderBy::Recent, "recent"}, {OrderBy::Usage, "usage"}, {OrderBy::Name, "name"}}};
constexpr std::array<std::pair<GroupBy, std::string_view>, 1> kGroupings{{{GroupBy::Type, "type"}}};

}  // namespace

std::string_view block_mode_text(BlockMode mode) { return text_of(kBlockModes, mode); }
std::string_view theme_text(Theme theme) { return text_of(kThemes, theme); }
std::string_view view_mode_text(ViewMode mode) { return text_of(kViewModes, mode); }
std::string_view order_by_text(OrderBy order) { return text_of(kOrders, order); }
std::string_view group_by_text(GroupBy group) { return text_of(kGroupings, group); }

std::optional<BlockMode> parse_block_mode(std::string_view text) { return parse_text(kBlockModes, text); }
std::optional<Theme> parse_theme(std::string_view text) { return parse_text(kThemes, text); }
std::optional<ViewMode> parse_view_mode(std::string_view text) { return parse_text(kViewModes, text); }
std::optional<OrderBy> parse_order_by(std::string_view text) { return parse_text(kOrders, text); }
std::optional<GroupBy> parse_group_by(std::string_view text) { return parse_text(kGroupings, text); }

}  // namespace qs
