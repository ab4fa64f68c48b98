#include "main/app_events.h"

#include <cstdio>
#include <optional>
#include <string>

namespace qs {

void hide_panel_on_close(Window& window, WindowEvent& event) {
  if (event.kind() != WindowEventKind::CloseRequested) return;
  event.prevent_close();
  if (auto hidden = window.hide(); !hidden) std::fprintf(stderr, "Could not hide panel: %s\n", hidden.error().c_str());
}

void record_run_event(UpdaterDiagnostics& diagnostics, const RunEvent& event) {
  const char* name = nullptr;
  switch (event.kind) {
    case RunEventKind::ExitRequested: name = "app.exitRequested"; break;
    case RunEventKind::Exited: name = "app.exited"; break;
  }
  if (name != nullptr) diagnostics.record_event_or_report(name, std::nullopt);
  // The process ends next: what is still queued is written first.
  if (event.kind == RunEventKind::Exited) diagnostics.wait_until_written();
}

void record_update_event(UpdaterDiagnostics& diagnostics, const UpdateEvent& event) {
  const char* name = nullptr;
  std::string detail = "from=" + event.from + " to=" + event.to;
  switch (event.step) {
    case UpdateStep::Staged: name = "updater.staged"; break;
    case UpdateStep::TrialStarted:
      name = "updater.trialStarted";
      detail += " pid=" + std::to_string(event.trial);
      break;
    case UpdateStep::Confirmed: name = "updater.confirmed"; break;
    case UpdateStep::Installed: name = "updater.installed"; break;
    case UpdateStep::RolledBack:
      name = "updater.rolledBack";
      detail += " reason=" + event.reason;
      break;
  }
  diagnostics.record_event_or_report(name, detail);
}

}  // namespace qs
