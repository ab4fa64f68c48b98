// The built-in text of the agent instruction file, with the placeholders {{NAME}}, {{APP}} and
// {{COMMAND}}.
#pragma once

#include <string_view>

namespace qs {

std::string_view skill_template();

}  // namespace qs
