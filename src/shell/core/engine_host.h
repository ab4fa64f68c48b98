// What the backend may ask of the shell's core, the other way from the engine (engine.h): what it
// reads to make the window and serve the page, and where it hands on what the page, the window
// manager and the system do. Called on the main loop.
#pragma once

#include "shell/core/app_context.h"
#include "shell/core/call.h"

namespace qs {

// Test builds only: switches WebDriver automation on for the page's web view (see
// shell/gtk/webdriver/). The target is the backend's own (shell/gtk/automation_target.h).
struct AutomationTarget;
using AutomationHook = void (*)(const AutomationTarget& target);

class EngineHost {
 public:
  virtual ~EngineHost() = default;

  // The packaged configuration and page files, fixed for the run.
  virtual const AppContext& context() const = 0;
  // The configuration of the one window, the one to make.
  virtual const WindowConfig& window_config() const = 0;
  // None but in a test build.
  virtual AutomationHook automation() const = 0;

  // A call of the page, checked already as coming from it.
  virtual void page_call(Call& call) = 0;
  // The web view holds a new document, which listens to no event yet.
  virtual void page_loaded() = 0;
  // The window manager asks to close the window.
  virtual void close_requested() = 0;
  // SIGTERM, SIGINT or SIGHUP: the exit with status 0.
  virtual void exit_requested() = 0;
};

}  // namespace qs
