// The choice, at start, between the command line and the desktop application.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qs {

// The process's arguments without the program path, in their order.
std::vector<std::string> program_arguments(int argc, char** argv);

// The arguments that follow a first argument of exactly "cli" (possibly none); none at all for
// every other start, which is a desktop start.
std::optional<std::span<const std::string>> cli_arguments(std::span<const std::string> args);

}  // namespace qs
