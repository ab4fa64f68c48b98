// What the page's commands work with: the application, its library and its diagnostics log. The
// setup step makes it once; it is fixed for the run and may be copied to any thread.
#pragma once

#include <memory>

#include "main/library_state.h"
#include "shell/core/app.h"
#include "updater_diagnostics.h"

namespace qs {

struct DesktopContext {
  App app;
  std::shared_ptr<LibraryState> library;
  std::shared_ptr<UpdaterDiagnostics> diagnostics;
};

}  // namespace qs
