// Bringing the panel up or putting it away, for the tray, a second start of the program and the
// Double-Control shortcut; the tray icon with its menu.
#pragma once

#include "platform/program_path.h"
#include "platform/text_result.h"
#include "shell/core/app.h"
#include "shell/core/tray.h"

namespace qs {

// Shows the panel and brings it to the front. Callable from any thread: off the main loop the
// work is queued to it and the call returns at once. Fails with the shell's text; a panel without
// an X11 window has been shown already.
TextResult<void> show_panel(const App& app);

// Hides a visible panel, else shows it as `show_panel` does; visibility alone decides, so a
// covered panel is hidden. Callable from any thread: the visibility query waits for the main
// loop's answer, show and hide are queued.
TextResult<void> toggle_panel(const App& app);

// A later start of the program handed over: the panel is toggled. Its arguments and working
// folder are not looked at. A failure is written to standard error.
void on_second_instance(App& app, const SecondStart& start);

// Only a left click let go shows the panel (and brings it to the front); every other click is
// left alone. A failure is written to standard error.
void on_tray_click(const App& app, const TrayIconEvent& event);

// "show" shows the panel, "hide" hides it and "quit" shows it and then asks the page, with
// "quit-requested", to run its own quit. A failure is written to standard error.
void on_tray_menu(const App& app, const TrayMenuEvent& event);

// The tray icon with its menu, the packaged window icon and the tooltip of this copy.
TextResult<void> create_panel_tray(const App& app, ProgramCopy copy);

}  // namespace qs
