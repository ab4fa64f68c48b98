// Unicode text helpers shared by the whole program. Texts are UTF-8 byte strings; nothing here
// depends on the process locale.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qs {

// One code point read from UTF-8. An ill-formed sequence reads as U+FFFD covering its maximal
// ill-formed prefix (at least one byte), so decoding always moves forward.
struct DecodedChar {
  char32_t value;
  std::size_t length;
  bool valid;
};

DecodedChar decode_utf8(std::string_view text, std::size_t pos);
void append_utf8(std::string& out, char32_t cp);

// The 25 code points of the White_Space property.
bool is_white_space(char32_t cp);

std::string_view trim(std::string_view text);
bool is_blank(std::string_view text);
std::size_t code_point_count(std::string_view text);

bool is_valid_utf8(std::string_view text);
// The text with every ill-formed sequence replaced by U+FFFD.
std::string to_valid_utf8(std::string_view text);

// Unicode's default full toLowercase (root locale, Final_Sigma honoured, no folding).
std::string to_lower(std::string_view text);

// SQLite's ASCII folding: only the letters A to Z are lowered, every other byte stays.
constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
// Equal under SQLite's NOCASE: the same bytes once A to Z are lowered.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b);
bool is_ascii(std::string_view text);

}  // namespace qs
