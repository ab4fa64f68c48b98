#include "main/panel_control.h"

#include "platform/try.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace qs {

namespace {

// The panel lives from the start of the main loop to the end of the process.
Window panel_of(const App& app) {
  std::optional<Window> panel = app.window("main");
  if (!panel) {
    std::fputs("The panel window `main` does not exist.\n", stderr);
    std::abort();
  }
  return *std::move(panel);
}

}  // namespace

ShellResult<void> show_panel(const App& app) {
  const Window panel = panel_of(app);
  QS_TRY(panel.show());
  if (!panel.x11_window()) return std::unexpected(std::string("The panel has no X11 window to bring to the front."));
  panel.bring_to_front();
  return {};
}

ShellResult<void> toggle_panel(const App& app) {
  const Window panel = panel_of(app);
  if (QS_TRY(panel.is_visible())) return panel.hide();
  return show_panel(app);
}

void on_second_instance(App& app, const SecondStart&) {
  if (auto toggled = toggle_panel(app); !toggled) {
    std::fprintf(stderr, "Could not toggle panel: %s\n", toggled.error().c_str());
  }
}

}  // namespace qs
