#include "platform/shown_path.h"

namespace qs {

namespace {

// The length of the character at `pos` that is escaped, or 0: a C0 control or DEL (one byte), a
// C1 control (U+0080 to U+009F, two bytes) or U+2028 and U+2029 (three bytes). Their lead bytes
// are never continuation bytes, so a match is always a whole character.
std::size_t escaped_length(std::string_view text, std::size_t pos) {
  const auto byte = [&](std::size_t at) { return at < text.size() ? static_cast<unsigned char>(text[at]) : 0u; };
  const unsigned first = byte(pos);
  if (first < 0x20 || first == 0x7F) return 1;
  if (first == 0xC2 && byte(pos + 1) >= 0x80 && byte(pos + 1) <= 0x9F) return 2;
  if (first == 0xE2 && byte(pos + 1) == 0x80 && (byte(pos + 2) == 0xA8 || byte(pos + 2) == 0xA9)) return 3;
  return 0;
}

// The code point of an escaped character of `length` bytes.
unsigned code_point(std::string_view text, std::size_t pos, std::size_t length) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[pos + at]); };
  if (length == 1) return byte(0);
  if (length == 2) return byte(1);  // U+0080 to U+009F
  return 0x2000u | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
}

}  // namespace

std::string shown_path(std::string_view path) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(path.size());
  for (std::size_t pos = 0; pos < path.size();) {
    const std::size_t length = escaped_length(path, pos);
    if (length == 0) {
      out += path[pos++];
      continue;
    }
    const unsigned cp = code_point(path, pos, length);
    pos += length;
    if (cp == '\n') {
      out += "\\n";
    } else if (cp == '\r') {
      out += "\\r";
    } else if (cp == '\t') {
      out += "\\t";
    } else {
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(cp >> shift) & 0xF];
    }
  }
  return out;
}

}  // namespace qs
