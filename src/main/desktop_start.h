// Starting the desktop application: assembling the shell, building the packaged context on a
// thread of its own, building the application and handing this thread to the main loop.
#pragma once

#include "main/test_build.h"

#include <string>
#include <vector>

namespace qs {

// `argv` is the process's whole list, the program path first, so that a restart can reuse it;
// `test_build` is null for the shipped program. Never returns: the process ends in the main loop,
// or with status 101 when the start fails.
[[noreturn]] void run_desktop(std::vector<std::string> argv, const TestBuild* test_build);

}  // namespace qs
