// The callbacks that serve the whole run: closing the panel only hides it, and the run's end and
// the steps of an update are written to the diagnostics log.
#pragma once

#include "shell/core/app.h"
#include "updater/update_event.h"
#include "updater_diagnostics.h"

namespace qs {

// A close request is cancelled and the window hidden instead: the panel lives as long as the run.
void hide_panel_on_close(Window& window, WindowEvent& event);

// Records "app.exitRequested" and "app.exited", and after the last waits until every record taken
// is written, for 2 seconds at most: by then the window is hidden and the single-instance guard
// let go, so another process holding the log up holds back no panel, and the process never stays
// behind. A record still unwritten then goes to standard error, behind "Updater diagnostics: ".
// From the exit request on, SIGTERM, SIGINT and SIGHUP end that wait at once.
void record_run_event(UpdaterDiagnostics& diagnostics, const RunEvent& event);

// Records each step of an update's installation, naming both versions: "updater.staged",
// "updater.trialStarted", "updater.confirmed", "updater.installed" and "updater.rolledBack".
void record_update_event(UpdaterDiagnostics& diagnostics, const UpdateEvent& event);

}  // namespace qs
