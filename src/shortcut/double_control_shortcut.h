// The Double-Control shortcut: two quick taps of a Control key, with no other key or modifier
// involved, show or hide the panel from anywhere on the desktop.
//
// Two threads that live as long as the process: "double-control-hook" watches the keys and never
// waits for the panel; "shortcut-toggle" shows or hides it. A failure never ends the program: its
// message goes to standard error and to `show_error`.
#pragma once

#include <expected>
#include <functional>
#include <string>

#include "platform/text_result.h"

namespace qs {

struct ShortcutActions {
  // Hides a visible panel, else brings it up; callable from any thread.
  std::function<TextResult<void>()> toggle_panel;
  // Shows the message on the page; callable from any thread.
  std::function<void(const std::string& message)> show_error;
};

// Starts the shortcut and returns without waiting for the key watcher. Fails with the OS error's
// text when its thread cannot be started.
TextResult<void> start_double_control_shortcut(ShortcutActions actions);

class ToggleChannel;

// Body of the thread "shortcut-toggle": one toggle per request until the channel is closed and
// empty; a failed toggle is reported and the next request served.
void shortcut_toggle_thread(ToggleChannel& requests, const ShortcutActions& actions);

}  // namespace qs
