#include "main/start_mode.h"

namespace qs {

std::vector<std::string> program_arguments(int argc, char** argv) {
  if (argc <= 1) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::optional<std::span<const std::string>> cli_arguments(std::span<const std::string> args) {
  if (args.empty() || args.front() != "cli") return std::nullopt;
  return args.subspan(1);
}

}  // namespace qs
