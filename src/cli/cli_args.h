// The parsed command line and the readers of a command's arguments.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_result.h"

namespace qs {

struct CliArgs {
  std::vector<std::string> positionals;        // the command, then its arguments
  std::map<std::string, std::string> options;  // value options; the last occurrence wins
  bool yes = false;
  bool flagged = false;
};

// Every argument but the value of "--library" must be UTF-8: those become names, texts and
// searches. The library path stays the bytes it was given, as file names on Linux are.
TextResult<CliArgs> parse_cli_args(std::span<const std::string> args);

// An optional sign, then ASCII digits and nothing else, within the signed 64-bit range.
std::optional<std::int64_t> parse_int64(std::string_view text);

TextResult<std::int64_t> parse_id_argument(const std::string* argument, std::string_view description);

TextResult<std::string> positional_argument(std::span<const std::string> command_args, std::size_t index,
                                            std::string_view description);

// "Missing <description>.", a line feed and the usage text.
std::string missing_argument_message(std::string_view description);

}  // namespace qs
