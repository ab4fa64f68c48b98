// Loading a shared module that the program file carries inside itself, so that code with heavy
// dependencies is mapped only by the starts that run it.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "platform/text_result.h"

namespace qs {

// Writes the module's bytes to an anonymous memory file named `name` and loads it from there.
// Where that fails (a system may refuse to run code from memory files), it loads them once more
// from an unlinked file in $XDG_RUNTIME_DIR, or the system's temporary folder when that is not
// set. Answers the address of `symbol` in the module, which stays loaded until the process ends.
// Fails with a one-line text of both attempts' reasons.
TextResult<void*> load_module_symbol(std::string_view name, std::span<const unsigned char> image, const char* symbol);

}  // namespace qs
