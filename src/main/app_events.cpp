#include "main/app_events.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/exit_signals.h"

namespace qs {

namespace {

// Far longer than appending a few records takes, and short enough for a restart to be prompt.
constexpr std::chrono::seconds kLastRecordsWait{2};

// The process ends next. What another process keeps out of the log (holding its lock, or stopped
// while it does) is kept on standard error instead, one line each.
void end_with_the_log(UpdaterDiagnostics& diagnostics) {
  const auto deadline = std::chrono::steady_clock::now() + kLastRecordsWait;
  diagnostics.when_written(end_exit_wait);
  exit_wait(deadline);
  for (const std::string& record : diagnostics.take_unwritten()) {
    std::fputs(("Updater diagnostics: Not written to the log before the exit: " + record).c_str(), stderr);
  }
}

}  // namespace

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
  // Once the exit is asked for, no main loop will answer a termination signal again.
  if (event.kind == RunEventKind::ExitRequested) take_exit_signals();
  if (name != nullptr) diagnostics.record_event_or_report(name, std::nullopt);
  if (event.kind == RunEventKind::Exited) end_with_the_log(diagnostics);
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
