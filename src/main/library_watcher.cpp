#include "main/library_watcher.h"

#include <chrono>
#include <thread>

namespace qs {

void watch_library_changes(std::shared_ptr<LibraryState> state, const std::function<void()>& raise_library_changed) {
  for (;;) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    if (state_changed_elsewhere(*state).value_or(false)) raise_library_changed();
  }
}

}  // namespace qs
