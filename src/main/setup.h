// The desktop application's setup step: diagnostics log, library file, agent instruction files,
// the change watcher, the shared library state, the Double-Control shortcut and the tray icon.
#pragma once

#include "main/desktop_context.h"
#include "platform/text_result.h"
#include "shell/core/app.h"

namespace qs {

// Runs once on the main loop when the window exists; gives the page's commands their context. An
// error ends the process (status 101). `library_steps` are a test build's, else empty.
TextResult<DesktopContext> setup_app(App& app, const LibrarySteps& library_steps);

}  // namespace qs
