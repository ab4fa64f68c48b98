#include "main/library_watcher.h"

#include "main/change_watch.h"

#include <chrono>
#include <thread>

namespace qs {

void watch_library_changes(std::shared_ptr<LibraryState> state, const std::function<void()>& raise_library_changed) {
  ChangeWatch watch;
  for (;;) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // A connection left on a file that was renamed away never sees another commit and can no
    // longer write; the page reloads from the file that is there now.
    if (state_drop_replaced_library(*state)) {
      watch = ChangeWatch{};  // the new file's counter is no continuation of the old one's
      raise_library_changed();
      continue;
    }
    if (observe_data_version(watch, state_data_version(*state))) raise_library_changed();
  }
}

}  // namespace qs
