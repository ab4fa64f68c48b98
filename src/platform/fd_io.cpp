#include "platform/fd_io.h"

#include "platform/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace qs {

namespace {

constexpr std::size_t kFirstPiece = 64 * 1024;
constexpr std::size_t kLargestPiece = 16 * 1024 * 1024;

// What is left of a regular file from the descriptor's place on; 0 for anything else.
std::size_t bytes_left_in_file(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  const off_t at = ::lseek(fd, 0, SEEK_CUR);
  if (at < 0 || at >= info.st_size) return 0;
  return static_cast<std::size_t>(info.st_size - at);
}

// Fills `piece` up to `size` bytes, or fewer at the end of the input; the errno of a failed read.
std::expected<void, int> read_piece(int fd, std::string& piece, std::size_t size) {
  int error = 0;
  piece.resize_and_overwrite(size, [&](char* data, std::size_t room) {
    std::size_t filled = 0;
    while (filled < room) {
      const ssize_t count = ::read(fd, data + filled, room - filled);
      if (count > 0) {
        filled += static_cast<std::size_t>(count);
      } else if (count == 0) {
        break;
      } else if (errno != EINTR) {
        error = errno;
        break;
      }
    }
    return filled;
  });
  if (error != 0) return std::unexpected(error);
  return {};
}

}  // namespace

std::expected<std::string, int> read_to_end(int fd, std::size_t limit) {
  // One byte more than is expected shows where the input ends, or that it goes past the limit.
  const std::size_t most = limit == std::numeric_limits<std::size_t>::max() ? limit : limit + 1;
  std::vector<std::string> pieces;
  std::size_t total = 0;
  std::size_t next = std::min(bytes_left_in_file(fd) + 1, most);
  while (true) {
    std::string& piece = pieces.emplace_back();
    const std::size_t size = std::min(std::max(next, kFirstPiece), most - total);
    if (auto read = read_piece(fd, piece, size); !read) return std::unexpected(read.error());
    total += piece.size();
    if (total > limit) return std::unexpected(EFBIG);
    if (piece.size() < size || total == most) break;
    next = std::min(total, kLargestPiece);
  }
  if (pieces.size() == 1) return std::move(pieces.front());
  std::string text;
  text.reserve(total);
  for (std::string& piece : pieces) {
    text.append(piece);
    std::string().swap(piece);
  }
  return text;
}

std::expected<void, int> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

std::expected<std::string, int> read_file(const std::filesystem::path& path) {
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(errno);
  return read_to_end(fd.get());
}

std::expected<std::optional<UniqueFd>, int> open_regular_file(const std::filesystem::path& path, int flags,
                                                              mode_t mode) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) return std::nullopt;
  } else if (errno != ENOENT || (flags & O_CREAT) == 0) {
    return std::unexpected(errno);
  }
  UniqueFd fd(::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode));
  if (fd.get() < 0) return std::unexpected(errno);
  if (::fstat(fd.get(), &info) != 0) return std::unexpected(errno);
  if (!S_ISREG(info.st_mode)) return std::nullopt;
  return fd;
}

}  // namespace qs
