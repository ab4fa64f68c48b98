// The program's entry: the first argument "cli", exactly, runs the command line; any other start
// loads the desktop module and runs the desktop application.
#include "cli/run_cli.h"
#include "main/desktop_module.h"
#include "main/start_mode.h"
#include "platform/memory_reuse.h"
#include "platform/module_image.h"

#include <cstdio>
#include <span>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  qs::keep_freed_memory_for_reuse();
  const std::vector<std::string> args = qs::program_arguments(argc, argv);
  if (const auto cli_args = qs::cli_arguments(args)) qs::run_cli(*cli_args);

  const std::span<const unsigned char> desktop{qs_desktop_module, qs_desktop_module_size};
  const auto entry = qs::load_module_symbol("quillstacks-desktop", desktop, qs::kDesktopEntryName);
  if (!entry) {
    std::fprintf(stderr, "could not load the desktop: %s\n", entry.error().c_str());
    return 101;
  }
  return reinterpret_cast<qs::DesktopEntry>(*entry)(argc, argv);
}
