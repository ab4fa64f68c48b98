// The command line's fixed texts and the quoted form in which its messages show a value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qs {

// The usage text: 13 lines, no line feed after the last.
std::string_view usage_text();

// "There is no prompt <id>.", the id in decimal.
std::string no_prompt_message(std::int64_t id);

// A text between double quotes with everything a reader could not see escaped: quote and
// backslash, \t \r \n \0, and as \u{hex} other controls, unprintable characters and combining marks.
std::string quoted_text(std::string_view text);

}  // namespace qs
