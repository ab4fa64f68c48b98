#include "main/desktop_module.h"
#include "main/desktop_start.h"

#ifdef QS_WEBDRIVER_AUTOMATION
#include "shell/webdriver/webdriver_automation.h"
#endif

#include <string>
#include <vector>

// Everything else in the module is hidden: its copies of the core libraries stay its own.
extern "C" [[gnu::visibility("default")]] int quillstacks_desktop_main(int argc, char** argv) {
#ifdef QS_WEBDRIVER_AUTOMATION
  const qs::AutomationHook automation = qs::allow_webdriver_automation;
#else
  const qs::AutomationHook automation = nullptr;
#endif
  qs::run_desktop(std::vector<std::string>(argv, argv + argc), automation);
}
