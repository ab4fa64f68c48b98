// The background thread that tells the page when another process has changed the library.
#pragma once

#include "main/library_state.h"

#include <functional>
#include <memory>

namespace qs {

// Once a second reads the library's change counter, under the library lock as every library call
// (state_changed_elsewhere); when another connection has committed since the last good reading,
// or the file at the library's path is gone or another, calls `raise_library_changed`. Never
// returns.
[[noreturn]] void watch_library_changes(std::shared_ptr<LibraryState> state,
                                        const std::function<void()>& raise_library_changed);

}  // namespace qs
