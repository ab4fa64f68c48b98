// The full path of the running program file.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "platform/text_result.h"

namespace qs {

// Which copy of the program runs: the installed one, which works on the real library, or any
// other (a build), which works on a testing copy of it.
enum class ProgramCopy { Installed, Testing };

// Reads /proc/self/exe; fails with the OS error's text.
TextResult<std::filesystem::path> current_program_path();

}  // namespace qs
