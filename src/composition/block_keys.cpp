#include "composition/block_keys.h"

#include "composition/unicode_text.h"

#include <algorithm>
#include <unordered_set>

namespace qs {

namespace {

constexpr std::string_view kKelvinSign = "\xE2\x84\xAA";

bool is_ascii_graphic(char c) { return c > ' ' && c < 0x7F; }

// Stored keys are trimmed already; a visible ASCII character at both ends shows it without decoding.
std::string_view trim_key(std::string_view key) {
  if (!key.empty() && is_ascii_graphic(key.front()) && is_ascii_graphic(key.back())) return key;
  return trim(key);
}

}  // namespace

bool is_valid_block_key(std::string_view text) {
  const std::string_view key = trim(text);
  if (key.empty()) return false;
  if (key.find_first_of("{}\r\n") != std::string_view::npos) return false;
  // Every code point takes at least one byte.
  return key.size() <= kMaxBlockKeyLength || code_point_count(key) <= kMaxBlockKeyLength;
}

bool block_keys_equal(std::string_view a, std::string_view b) {
  a = trim_key(a);
  b = trim_key(b);
  // An ASCII letter lower-cases to one ASCII letter whatever surrounds it, so over a common ASCII
  // prefix the lower-cased forms agree byte for byte with the ASCII-lowered bytes; and every
  // character lower-cases to at least one, so a key that is a longer copy of an ASCII key differs.
  const std::size_t common = std::min(a.size(), b.size());
  std::size_t i = 0;
  for (; i < common; ++i) {
    if (static_cast<unsigned char>(a[i] | b[i]) >= 0x80) break;
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  if (i == common) return a.size() == b.size();
  // The Kelvin sign is the one character outside ASCII whose lower-cased form is ASCII, so a key
  // that is ASCII from here never equals one that is not and has no Kelvin sign; an ASCII marker
  // thereby passes a non-ASCII block key without lower-casing either.
  const std::string_view rest_a = a.substr(i);
  const std::string_view rest_b = b.substr(i);
  if (is_ascii(rest_a) != is_ascii(rest_b) && !(is_ascii(rest_a) ? rest_b : rest_a).contains(kKelvinSign)) {
    return false;
  }
  if (a == b) return true;
  return to_lower(a) == to_lower(b);
}

std::string fold_block_key(std::string_view key) { return to_lower(trim_key(key)); }

std::optional<MarkerView> next_marker(std::string_view text, std::size_t from) {
  std::size_t p = from;
  while (true) {
    const std::size_t s = text.find("{{", p);
    if (s == std::string_view::npos) return std::nullopt;
    const std::size_t e = text.find("}}", s + 2);
    if (e == std::string_view::npos) return std::nullopt;
    const std::string_view inner = text.substr(s + 2, e - s - 2);
    if (is_valid_block_key(inner)) return MarkerView{trim(inner), s, e + 2};
    // Every opening pair before e closes at e too, and its inner text holds every "{" that lies
    // after it; so an opening that ends at or before the last "{" of this inner text is rejected
    // as well, and the scan may go straight to the one just before that brace. This keeps texts
    // full of braces linear.
    p = s + 2;
    if (const std::size_t q = inner.rfind('{'); q != std::string_view::npos) {
      p = std::max(p, s + 2 + q - 1);
    }
  }
}

std::vector<Marker> scan_markers(std::string_view text) {
  std::vector<Marker> markers;
  for (auto m = next_marker(text, 0); m; m = next_marker(text, m->end)) {
    markers.push_back({std::string(m->key), m->start, m->end});
  }
  return markers;
}

std::vector<std::string> marker_keys(std::string_view text) {
  std::vector<std::string> keys;
  // Equal keys have equal folded forms, so a set of those finds a repeat without comparing the
  // key with every key kept so far: a text of many distinct markers takes linear time.
  std::unordered_set<std::string> folded_keys;
  for (auto m = next_marker(text, 0); m; m = next_marker(text, m->end)) {
    if (folded_keys.insert(fold_block_key(m->key)).second) keys.emplace_back(m->key);
  }
  return keys;
}

std::string rewrite_marker_key(std::string_view text, std::string_view old_key, std::string_view new_key) {
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  for (auto m = next_marker(text, 0); m; m = next_marker(text, m->end)) {
    if (!block_keys_equal(m->key, old_key)) continue;
    out.append(text.substr(copied, m->start - copied));
    out.append("{{").append(new_key).append("}}");
    copied = m->end;
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace qs
