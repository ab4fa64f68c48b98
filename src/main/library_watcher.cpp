#include "main/library_watcher.h"

#include "main/change_watch.h"

#include <chrono>
#include <thread>

namespace qs {

void watch_library_changes(std::shared_ptr<LibraryState> state, const std::function<void()>& raise_library_changed) {
  ChangeWatch watch;
  for (;;) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    if (observe_data_version(watch, state_data_version(*state))) raise_library_changed();
  }
}

}  // namespace qs
