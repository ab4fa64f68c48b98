#include "platform/private_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace qs {

namespace {

constexpr mode_t kFileMode = 0600;

// The umask may only take bits away, so the mode is set again on what was just created.
std::expected<int, int> owned_by_user_alone(int fd) {
  if (::fchmod(fd, kFileMode) != 0) {
    const int error = errno;
    ::close(fd);
    return std::unexpected(error);
  }
  return fd;
}

std::expected<void, int> flush(const std::filesystem::path& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return std::unexpected(errno);
  const int synced = ::fsync(fd);
  const int error = errno;
  ::close(fd);
  if (synced != 0) return std::unexpected(error);
  return {};
}

}  // namespace

std::expected<std::filesystem::path, int> create_file_beside(const std::filesystem::path& destination) {
  std::string name = destination.string() + ".XXXXXX";
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return std::unexpected(errno);
  const auto owned = owned_by_user_alone(fd);
  if (!owned) {
    ::unlink(name.c_str());
    return std::unexpected(owned.error());
  }
  ::close(*owned);
  return std::filesystem::path(name);
}

std::expected<void, int> move_into_place(const std::filesystem::path& written,
                                         const std::filesystem::path& destination) {
  if (auto flushed = flush(written, O_RDONLY); !flushed) return flushed;
  if (::renameat2(AT_FDCWD, written.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno != EEXIST) return std::unexpected(errno);
    struct stat info {};
    if (::lstat(destination.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != 0) {
      return std::unexpected(EEXIST);
    }
    if (::rename(written.c_str(), destination.c_str()) != 0) return std::unexpected(errno);
  }
  // The file is in place by now; a folder that cannot be flushed only loses durability.
  const std::filesystem::path folder = destination.parent_path();
  (void)flush(folder.empty() ? std::filesystem::path(".") : folder, O_RDONLY | O_DIRECTORY);
  return {};
}

}  // namespace qs
