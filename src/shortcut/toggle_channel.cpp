#include "shortcut/toggle_channel.h"

namespace qs {

bool ToggleChannel::try_send() {
  std::uint8_t was = state_.load();
  do {
    if (was != 0) return false;
  } while (!state_.compare_exchange_weak(was, kPending));
  state_.notify_one();
  return true;
}

bool ToggleChannel::receive() {
  for (;;) {
    const std::uint8_t now = state_.fetch_and(static_cast<std::uint8_t>(~kPending));
    if ((now & kPending) != 0) return true;
    if ((now & kClosed) != 0) return false;
    state_.wait(0);
  }
}

void ToggleChannel::close() {
  state_.fetch_or(kClosed);
  state_.notify_one();
}

}  // namespace qs
