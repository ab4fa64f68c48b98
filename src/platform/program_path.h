// The full path of the running program file.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace qs {

// Which copy of the program runs: the installed one, which works on the real library, or any
// other (a build), which works on a testing copy of it.
enum class ProgramCopy { Installed, Testing };

// Reads /proc/self/exe; fails with the OS error's text.
std::expected<std::filesystem::path, std::string> current_program_path();

}  // namespace qs
