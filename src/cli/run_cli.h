// The command-line mode: one command over an existing library file, answered in one line of JSON.
#pragma once

#include <span>
#include <string>

namespace qs {

// Takes the arguments after "cli". Ends the process: 0 after an answer on standard output, 1
// after "error: <message>" on standard error.
[[noreturn]] void run_cli(std::span<const std::string> args);

}  // namespace qs
