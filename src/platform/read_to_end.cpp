/*
 * Gathers reads of up to 64 KiB into one string until a read returns zero bytes; on a failure the
 * bytes gathered so far are dropped.
 */
#include "platform/read_to_end.h"

#include <unistd.h>

#include <cerrno>

namespace qs {

std::expected<std::string, int> read_to_end(int fd) {
  std::string text;
  char buffer[65536];
  while (true) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count > 0) {
      text.append(buffer, static_cast<std::size_t>(count));
    } else if (count == 0) {
      return text;
    } else if (errno != EINTR) {
      return std::unexpected(errno);
    }
  }
}

}  // namespace qs
