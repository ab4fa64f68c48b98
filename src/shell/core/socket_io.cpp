#include "shell/core/socket_io.h"

#include <poll.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>

namespace qs {

bool wait_ready(int fd, short events, std::optional<SteadyTime> deadline, int stop_fd) {
  for (;;) {
    int wait = -1;
    if (deadline) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      wait = static_cast<int>(std::min<std::chrono::milliseconds::rep>(left.count(), 1 << 30));
    }
    std::array<pollfd, 2> fds{{{fd, events, 0}, {stop_fd, POLLIN, 0}}};
    const int ready = poll(fds.data(), stop_fd >= 0 ? 2 : 1, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (stop_fd >= 0 && fds[1].revents != 0)) return false;
    return true;
  }
}

bool read_exact(int fd, char* out, std::size_t size, std::optional<SteadyTime> deadline, int stop_fd) {
  while (size > 0) {
    if (!wait_ready(fd, POLLIN, deadline, stop_fd)) return false;
    const ssize_t got = recv(fd, out, size, MSG_DONTWAIT);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return false;
    out += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

bool send_all(int fd, std::string_view bytes, std::optional<SteadyTime> deadline) {
  while (!bytes.empty()) {
    if (!wait_ready(fd, POLLOUT, deadline)) return false;
    const ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (sent < 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

}  // namespace qs
