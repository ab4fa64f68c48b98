#include "main/library_watcher.h"

#include <chrono>
#include <thread>

namespace qs {

void watch_library_changes(std::shared_ptr<LibraryState> state, const std::function<void()>& raise_library_changed) {
  for (;;) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // A connection left on a file that was deleted or renamed away never sees another commit and
    // can no longer write; the page reloads from the file that is there now.
    if (state_drop_replaced_library(*state)) {
      raise_library_changed();
      continue;
    }
    if (state_changed_elsewhere(*state).value_or(false)) raise_library_changed();
  }
}

}  // namespace qs
