// A path as the program's messages show it.
#pragma once

#include <string>
#include <string_view>

namespace qs {

// The path on one line: each control character (C0, DEL, C1) and the line and paragraph
// separators are escaped ("\n", "\r", "\t", else "\u" and four hexadecimal digits), so that a
// message naming it never spans lines. Every other byte stays as it is, those of a part that is
// not UTF-8 included, so a path without such characters is shown byte for byte.
std::string shown_path(std::string_view path);

}  // namespace qs
