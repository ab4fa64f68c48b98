#include "composition/shown_path.h"

#include "composition/unicode_text.h"

namespace qs {

namespace {

bool needs_escape(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029; }

void append_escape(std::string& out, char32_t cp) {
  switch (cp) {
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: break;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(cp >> shift) & 0xF];
}

}  // namespace

std::string shown_path(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (std::size_t pos = 0; pos < path.size();) {
    const DecodedChar c = decode_utf8(path, pos);
    if (c.valid && needs_escape(c.value)) {
      append_escape(out, c.value);
    } else {
      out.append(path.substr(pos, c.length));
    }
    pos += c.length;
  }
  return out;
}

}  // namespace qs
