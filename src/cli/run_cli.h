// The command-line mode: one command over an existing library file, answered in one line of JSON.
#pragma once

#include <expected>
#include <span>
#include <string>

#include "platform/text_result.h"

namespace qs {

struct CliAnswer {
  std::string json;           // the answer's line of JSON without its line feed
  bool saved_change = false;  // the command committed a change before answering
};

// Everything of a run up to its output: the answer, or the error message. The library is closed
// again when it returns.
TextResult<CliAnswer> run_cli_command(std::span<const std::string> args);

// Takes the arguments after "cli". Ends the process: 0 after an answer on standard output, 1
// after "error: <message>" on standard error.
[[noreturn]] void run_cli(std::span<const std::string> args);

}  // namespace qs
