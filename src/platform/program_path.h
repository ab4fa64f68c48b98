// The full path of the running program file.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace qs {

// Reads /proc/self/exe; fails with the OS error's text.
std::expected<std::filesystem::path, std::string> current_program_path();

}  // namespace qs
