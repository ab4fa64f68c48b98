#include "main/panel_control.h"

#include "platform/text_result.h"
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

TextResult<void> show_panel(const App& app) {
  const Window panel = panel_of(app);
  QS_TRY(panel.show());
  if (!panel.x11_window()) return std::unexpected(std::string("The panel has no X11 window to bring to the front."));
  panel.bring_to_front();
  return {};
}

TextResult<void> toggle_panel(const App& app) {
  const Window panel = panel_of(app);
  if (QS_TRY(panel.is_visible())) return panel.hide();
  return show_panel(app);
}

void on_second_instance(App& app, const SecondStart&) {
  if (auto toggled = toggle_panel(app); !toggled) {
    std::fprintf(stderr, "Could not toggle panel: %s\n", toggled.error().c_str());
  }
}

void on_tray_click(const App& app, const TrayIconEvent& event) {
  const bool counts = event.kind == TrayIconEventKind::Click && event.button == TrayButton::Left &&
                      event.state == TrayButtonState::Released;
  if (!counts) return;
  if (auto shown = show_panel(app); !shown) std::fprintf(stderr, "Could not show panel: %s\n", shown.error().c_str());
}

void on_tray_menu(const App& app, const TrayMenuEvent& event) {
  TextResult<void> done;
  if (event.id == "show") {
    done = show_panel(app);
  } else if (event.id == "hide") {
    done = panel_of(app).hide();
  } else if (event.id == "quit") {
    // The page decides whether to quit: it may hold unsaved work.
    done = show_panel(app);
    if (done) panel_of(app).emit("quit-requested", nullptr);
  }
  if (!done) std::fprintf(stderr, "Tray action failed: %s\n", done.error().c_str());
}

TextResult<void> create_panel_tray(const App& app, ProgramCopy copy) {
  return app.create_tray_icon(TrayIconOptions{
      .id = "quillstacks",
      .icon = app.context().default_window_icon,
      .tooltip = copy == ProgramCopy::Testing ? "quillstacks Testing" : "quillstacks",
      .menu = {{"show", "Show"}, {"hide", "Hide to tray"}, {"quit", "Quit"}},
      .on_menu_event = on_tray_menu,
      .on_icon_event = on_tray_click,
  });
}

}  // namespace qs
