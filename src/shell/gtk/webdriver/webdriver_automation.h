// WebDriver automation of the page's web view, for test builds of the program only: a program
// that sets Builder::automation to this can be driven by WebKitWebDriver (started with
// --target=<address> on the WEBKIT_INSPECTOR_SERVER address given to the program).
#pragma once

#include "shell/gtk/automation_target.h"

namespace qs {

void allow_webdriver_automation(const AutomationTarget& target);

}  // namespace qs
