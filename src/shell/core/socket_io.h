// Reading and writing whole messages on a non-blocking socket within a time bound, for the
// single-instance hand-over and, for the updater service, an update's trial.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>

namespace qs {

using SteadyTime = std::chrono::steady_clock::time_point;

// Ready for `events` before the deadline (none: no bound) and before `stop_fd` (unless -1) is
// signalled.
bool wait_ready(int fd, short events, std::optional<SteadyTime> deadline, int stop_fd = -1);

// Exactly `size` bytes; false at the end of the stream, on an error, the deadline or a stop.
bool read_exact(int fd, char* out, std::size_t size, std::optional<SteadyTime> deadline, int stop_fd = -1);

// All of `bytes`; false on an error (the peer gone included) or the deadline.
bool send_all(int fd, std::string_view bytes, std::optional<SteadyTime> deadline);

}  // namespace qs
