// Block keys and the {{name}} markers that name them in a prompt's text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

inline constexpr std::size_t kMaxBlockKeyLength = 40;  // code points, after trimming

struct Marker {
  std::string key;        // the trimmed text between the braces, letter case as written
  std::size_t start = 0;  // byte offset of the first brace of "{{"
  std::size_t end = 0;    // byte offset just past the closing "}}"
  bool operator==(const Marker&) const = default;
};

// A marker whose key views the scanned text: what scan_markers finds, without copying.
struct MarkerView {
  std::string_view key;
  std::size_t start = 0;
  std::size_t end = 0;
};

bool is_valid_block_key(std::string_view text);
bool block_keys_equal(std::string_view a, std::string_view b);
// The form in which keys compare: trimmed, then lower-cased. block_keys_equal(a, b) is
// fold_block_key(a) == fold_block_key(b), for finding a key among many without comparing each.
std::string fold_block_key(std::string_view key);
std::vector<Marker> scan_markers(std::string_view text);
// The first marker that the scan finds when it starts at byte `from`; walking on from each found
// marker's end yields exactly the markers of scan_markers.
std::optional<MarkerView> next_marker(std::string_view text, std::size_t from);
// The distinct keys of the text's markers, each as its first marker writes it.
std::vector<std::string> marker_keys(std::string_view text);
// Every marker of `old_key` replaced by "{{" + new_key + "}}"; everything else byte for byte.
std::string rewrite_marker_key(std::string_view text, std::string_view old_key, std::string_view new_key);

}  // namespace qs
