#include "cli/cli_text.h"

#include "composition/unicode_text.h"

#include <unicode/uchar.h>

#include <cstdio>

namespace qs {

namespace {

constexpr std::string_view kUsage =
    "usage: <app> cli --library PATH <command> [options]\n"
    "\n"
    "  overview                                  banks, prompt types and tags\n"
    "  list [--bank B] [--type T] [--search S] [--flagged]\n"
    "                                            prompts without their full text\n"
    "  get ID                                    one prompt in full\n"
    "  save JSON|-                               create a prompt, or update the prompt with \"id\"\n"
    "  delete-prompt ID --yes\n"
    "  bank-create NAME | bank-rename ID NAME | bank-delete ID --yes\n"
    "  tag-rename ID NAME | tag-delete ID --yes\n"
    "  type-create NAME ICON | type-update ID NAME ICON\n"
    "\n"
    "B and T are an id or a name. Deleting needs --yes. `-` reads the value from stdin.";

// Controls, format characters, surrogates, private use, unassigned code points and the line and
// paragraph separators would be invisible or move the text around in a message.
bool is_unprintable(char32_t cp) {
  const auto category = static_cast<UCharCategory>(u_charType(static_cast<UChar32>(cp)));
  switch (category) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR: return true;
    default: return false;
  }
}

bool is_grapheme_extender(char32_t cp) {
  return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_GRAPHEME_EXTEND) != 0;
}

}  // namespace

std::string_view usage_text() { return kUsage; }

std::string no_prompt_message(std::int64_t id) { return "There is no prompt " + std::to_string(id) + "."; }

std::string quoted_text(std::string_view text) {
  std::string out = "\"";
  out.reserve(text.size() + 2);
  for (std::size_t pos = 0; pos < text.size();) {
    const DecodedChar c = decode_utf8(text, pos);
    pos += c.length;
    switch (c.value) {
      case U'"': out += "\\\""; continue;
      case U'\\': out += "\\\\"; continue;
      case U'\t': out += "\\t"; continue;
      case U'\r': out += "\\r"; continue;
      case U'\n': out += "\\n"; continue;
      case U'\0': out += "\\0"; continue;
      default: break;
    }
    if (is_unprintable(c.value) || is_grapheme_extender(c.value)) {
      char escape[16];
      std::snprintf(escape, sizeof escape, "\\u{%x}", static_cast<unsigned>(c.value));
      out += escape;
    } else {
      append_utf8(out, c.value);
    }
  }
  out += '"';
  return out;
}

}  // namespace qs
