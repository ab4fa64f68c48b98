#include "shortcut/double_control_shortcut.h"

#include <cstdio>
#include <utility>

#include "platform/text_result.h"
#include "platform/thread_name.h"
#include "platform/threads.h"
#include "platform/try.h"
#include "shortcut/raw_key_watcher.h"
#include "shortcut/toggle_channel.h"

namespace qs {
namespace {

void report(const ShortcutActions& actions, const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  actions.show_error(message);
}

// Runs the watch with the toggle thread beside it, and waits for that thread once the watch has
// ended.
TextResult<void> run_key_watch(const ShortcutActions& actions) {
  ToggleChannel requests;
  JoinableThread toggler = QS_TRY(start_joinable_thread([&requests, &actions] {
    set_current_thread_name("shortcut-toggle");
    shortcut_toggle_thread(requests, actions);
  }));
  // A double tap while a toggle still waits is dropped.
  auto watched = watch_raw_keys([&requests] { requests.try_send(); });
  requests.close();
  toggler.join();
  return watched;
}

}  // namespace

TextResult<void> start_double_control_shortcut(ShortcutActions actions) {
  return start_detached_thread([actions = std::move(actions)] {
    set_current_thread_name("double-control-hook");
    if (auto watched = run_key_watch(actions); !watched) {
      report(actions, "Double-Control shortcut unavailable: " + watched.error());
    }
  });
}

void shortcut_toggle_thread(ToggleChannel& requests, const ShortcutActions& actions) {
  while (requests.receive()) {
    if (auto toggled = actions.toggle_panel(); !toggled) {
      report(actions, "Could not toggle the panel: " + toggled.error());
    }
  }
}

}  // namespace qs
