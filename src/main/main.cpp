// The program's entry: the first argument "cli", exactly, runs the command line; any other start
// is the desktop application.
#include "cli/run_cli.h"
#include "main/desktop_start.h"
#include "main/start_mode.h"
#include "platform/memory_reuse.h"

#ifdef QS_WEBDRIVER_AUTOMATION
#include "shell/webdriver/webdriver_automation.h"
#endif

#include <string>
#include <vector>

int main(int argc, char** argv) {
  qs::keep_freed_memory_for_reuse();
  const std::vector<std::string> args = qs::program_arguments(argc, argv);
  if (const auto cli_args = qs::cli_arguments(args)) qs::run_cli(*cli_args);
#ifdef QS_WEBDRIVER_AUTOMATION
  const qs::AutomationHook automation = qs::allow_webdriver_automation;
#else
  const qs::AutomationHook automation = nullptr;
#endif
  qs::run_desktop(std::vector<std::string>(argv, argv + argc), automation);
}
