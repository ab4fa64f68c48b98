// The key watcher of the X display: XInput2 raw key events on the root window, over a connection
// of its own, fed to a DoubleControlDetector.
#pragma once

#include <expected>
#include <functional>
#include <string>

#include "platform/text_result.h"

namespace qs {

// Connects to the X display named by DISPLAY and watches the key events of every master keyboard;
// calls `on_double_tap` on this thread for each double tap of Control typed on a keyboard (keys
// from an XTEST device count as injected). Returns only when the watch cannot go on, with the
// reason.
TextResult<void> watch_raw_keys(const std::function<void()>& on_double_tap);

}  // namespace qs
