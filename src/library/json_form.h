// A record's JSON form, defined once at compile time: each member's key, how its value is had from
// the record, and, for records that are read as well as written, whether input must hold it. The
// writers take the members in the form's order or in the byte order of their keys, which is
// worked out when the program is compiled; the readers take the keys and the members to fill.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <string_view>
#include <tuple>
#include <utility>

namespace qs {

// Whether input must hold the member; an absent optional member keeps the record's default.
enum class Required { No, Yes };

template <typename Get>
struct FormMember {
  std::string_view key;
  Get get;  // a pointer to a data member, or a function of the record
  Required required = Required::Yes;
};

template <typename Get>
constexpr FormMember<Get> member(std::string_view key, Get get, Required required = Required::Yes) {
  return {key, get, required};
}

template <typename... Members>
struct JsonForm {
  static constexpr std::size_t kSize = sizeof...(Members);
  std::string_view name;  // as messages name the record: "struct <name>"
  std::tuple<Members...> members;
  std::array<std::size_t, kSize> sorted{};  // member positions in the byte order of their keys
};

template <typename... Members>
constexpr JsonForm<Members...> json_form(std::string_view name, Members... members) {
  JsonForm<Members...> form{name, {members...}};
  const std::array<std::string_view, sizeof...(Members)> keys{members.key...};
  for (std::size_t i = 0; i < keys.size(); ++i) form.sorted[i] = i;
  std::ranges::sort(form.sorted, {}, [&](std::size_t i) { return keys[i]; });
  return form;
}

// The value of the I-th member of the form in the record.
template <const auto& Form, std::size_t I, typename Record>
constexpr decltype(auto) form_value(const Record& record) {
  return std::invoke(std::get<I>(Form.members).get, record);
}

// Reads the value of one form's member through a part of a larger record.
template <auto Part, auto Get>
struct Through {
  template <typename Record>
  constexpr decltype(auto) operator()(const Record& record) const {
    return std::invoke(Get, std::invoke(Part, record));
  }
};

// The form of a record that holds a part with the members of `Inner` and adds `more` after them.
template <const auto& Inner, auto Part, typename... More>
constexpr auto extended_form(std::string_view name, More... more) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return json_form(name, member(std::get<I>(Inner.members).key, Through<Part, std::get<I>(Inner.members).get>{})...,
                     more...);
  }
  (std::make_index_sequence<std::remove_cvref_t<decltype(Inner)>::kSize>());
}

}  // namespace qs
