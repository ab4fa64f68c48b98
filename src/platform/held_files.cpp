#include "platform/held_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <utility>
#include <vector>

namespace qs {

namespace {

constexpr std::string_view kSuffixPattern = "XXXXXX";

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// True while the name still leads to the open file: a cleaner that took the lock first has not
// removed it.
bool still_named(int fd, const std::filesystem::path& path) {
  struct stat opened {
  }, named{};
  return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && same_file(opened, named);
}

}  // namespace

std::expected<HeldFile, int> create_held_file(const std::string& prefix) {
  for (;;) {
    std::string name = prefix + std::string(kSuffixPattern);
    const UniqueFd made(::mkostemp(name.data(), O_CLOEXEC));
    if (made.get() < 0) return std::unexpected(errno);
    // The umask may only take bits away, so the mode is set again on what was just created.
    UniqueFd lock(::fchmod(made.get(), 0600) == 0 ? ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC) : -1);
    if (lock.get() >= 0 && ::flock(lock.get(), LOCK_EX) == 0) {
      if (still_named(made.get(), name)) return HeldFile{std::filesystem::path(std::move(name)), std::move(lock)};
      // Another start took it for a leftover before it was locked, and removed it.
      continue;
    }
    if (errno == ENOENT) continue;
    const int error = errno;
    ::unlink(name.c_str());
    return std::unexpected(error);
  }
}

bool is_held_file_suffix(std::string_view text) {
  return text.size() == kSuffixPattern.size() &&
         std::ranges::all_of(text, [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

void remove_unheld_files(const std::filesystem::path& folder,
                         const std::function<std::optional<std::string>(std::string_view name)>& holder_of) {
  std::error_code error;
  std::vector<std::pair<std::string, std::string>> claimed;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (std::optional<std::string> holder = holder_of(name)) claimed.emplace_back(name, std::move(*holder));
  }
  for (const auto& [name, holder] : claimed) {
    const std::filesystem::path path = folder / name;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    const std::filesystem::path holder_path = folder / holder;
    // The lock is taken and kept while the file goes, so its writer, who checks after locking
    // that its name still stands, never writes on into a removed file.
    const UniqueFd lock(::open(holder_path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (lock.get() < 0) {
      if (errno == ENOENT && holder != name) ::unlink(path.c_str());
      continue;
    }
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0 || !still_named(lock.get(), holder_path)) continue;
    ::unlink(path.c_str());
  }
}

}  // namespace qs
