// The program's entry: the first argument "cli", exactly, runs the command line; any other start
// is the desktop application.
#include "cli/run_cli.h"

#include <cstdio>
#include <span>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (!args.empty() && args.front() == "cli") qs::run_cli(std::span(args).subspan(1));
  std::fputs("quillstacks: the desktop application is not part of this build; run \"quillstacks cli\"\n", stderr);
  return 101;
}
