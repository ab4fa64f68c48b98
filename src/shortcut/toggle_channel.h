// The hand-over of toggle requests from the key watcher to the toggle thread: room for one
// request, a send that never waits, and a close that ends the receiver once it is empty.
#pragma once

#include <atomic>
#include <cstdint>

namespace qs {

class ToggleChannel {
 public:
  // Never blocks and takes no lock. Refused (false) while a request waits or after the close.
  bool try_send();
  // Waits for a request and takes it (true); false once the channel is closed and empty.
  bool receive();
  void close();

 private:
  static constexpr std::uint8_t kPending = 1;
  static constexpr std::uint8_t kClosed = 2;
  std::atomic<std::uint8_t> state_ = 0;
};

}  // namespace qs
