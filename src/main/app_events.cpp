#include "main/app_events.h"

#include "updater_diagnostics.h"

#include <cstdio>
#include <optional>

namespace qs {

void hide_panel_on_close(Window& window, WindowEvent& event) {
  if (event.kind() != WindowEventKind::close_requested) return;
  event.prevent_close();
  if (auto hidden = window.hide(); !hidden) std::fprintf(stderr, "Could not hide panel: %s\n", hidden.error().c_str());
}

void on_run_event(App& app, const RunEvent& event) {
  const char* name = nullptr;
  switch (event.kind) {
    case RunEventKind::exit_requested: name = "app.exitRequested"; break;
    case RunEventKind::exited: name = "app.exited"; break;
  }
  // Registered by the setup step, which runs before the main loop can end.
  const auto diagnostics = app.state<UpdaterDiagnostics>();
  if (name == nullptr || diagnostics == nullptr) return;
  diagnostics->record_event_or_report(name, std::nullopt);
}

}  // namespace qs
