#include "platform/held_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fstream>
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

// A file that a leftover's removal depends on: its path, and its device and inode when it is there.
struct Watched {
  std::filesystem::path path;
  std::optional<struct stat> info;
};

Watched look_at(std::filesystem::path path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return {std::move(path), std::nullopt};
  return {std::move(path), info};
}

bool is_process_folder(const std::filesystem::path& entry) {
  const std::string name = entry.filename();
  return !name.empty() && std::ranges::all_of(name, [](char c) { return c >= '0' && c <= '9'; });
}

// The next field of a line of blank-separated fields, taken off its front.
std::string_view next_field(std::string_view& line) {
  const std::size_t start = std::min(line.find_first_not_of(' '), line.size());
  const std::size_t end = std::min(line.find(' ', start), line.size());
  const std::string_view field = line.substr(start, end - start);
  line.remove_prefix(end);
  return field;
}

template <typename Number>
bool read_number(std::string_view text, Number& number, int base) {
  return !text.empty() &&
         std::from_chars(text.data(), text.data() + text.size(), number, base).ptr == text.data() + text.size();
}

// A line of /proc/<pid>/maps, "range perms offset major:minor inode path", names the file.
bool maps_line_names(std::string_view line, const struct stat& info) {
  for (int skipped = 0; skipped < 3; ++skipped) next_field(line);
  const std::string_view device = next_field(line);
  unsigned long long inode = 0;
  if (!read_number(next_field(line), inode, 10) || inode != info.st_ino) return false;
  const std::size_t colon = device.find(':');
  unsigned major_number = 0, minor_number = 0;
  return colon != std::string_view::npos && read_number(device.substr(0, colon), major_number, 16) &&
         read_number(device.substr(colon + 1), minor_number, 16) && major_number == major(info.st_dev) &&
         minor_number == minor(info.st_dev);
}

// Marks each of `files` that a process other than this one has open or has mapped (a program
// running from it), as far as /proc shows them: the processes of other users it keeps hidden,
// which is why locks are looked at too. The descriptors' links are read, never followed, so no
// file system of someone else's is touched.
std::vector<bool> open_elsewhere(const std::vector<Watched>& files) {
  std::vector<bool> open(files.size(), false);
  const std::string self = std::to_string(::getpid());
  std::error_code error;
  for (std::filesystem::directory_iterator process("/proc", error), end; !error && process != end;
       process.increment(error)) {
    if (!is_process_folder(process->path()) || process->path().filename() == self) continue;
    std::error_code fd_error;
    for (std::filesystem::directory_iterator fd(process->path() / "fd", fd_error); !fd_error && fd != end;
         fd.increment(fd_error)) {
      std::error_code link_error;
      const std::filesystem::path target = std::filesystem::read_symlink(fd->path(), link_error);
      if (link_error) continue;
      for (std::size_t i = 0; i < files.size(); ++i) open[i] = open[i] || (files[i].info && target == files[i].path);
    }
    std::ifstream maps(process->path() / "maps");
    for (std::string line; std::getline(maps, line);) {
      for (std::size_t i = 0; i < files.size(); ++i) {
        open[i] = open[i] || (files[i].info && maps_line_names(line, *files[i].info));
      }
    }
  }
  return open;
}

// True when anyone, this process included, holds a lock of its own on the file: a record lock
// (POSIX or of an open file description) anywhere in it. The flock that decides between writer and
// cleaner is taken before.
bool record_locked(int fd) {
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_GETLK, &probe) != 0 || probe.l_type != F_UNLCK;
}

// Removes `file` when nobody holds `holder`: the lock is taken and kept while the file goes, so
// its writer, who checks after locking that its name still stands, never writes on into a removed
// file.
void remove_unless_held(const Watched& file, const Watched& holder) {
  const UniqueFd lock(::open(holder.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (lock.get() < 0) {
    // What belonged to a file that is gone already (a journal) goes as well.
    if (errno == ENOENT && holder.path != file.path) ::unlink(file.path.c_str());
    return;
  }
  if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0 || !still_named(lock.get(), holder.path) ||
      record_locked(lock.get())) {
    return;
  }
  ::unlink(file.path.c_str());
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
  // The links of the descriptors name files by their real paths.
  const std::filesystem::path real_folder = std::filesystem::canonical(folder, error);
  if (error) return;
  std::vector<std::pair<Watched, Watched>> claimed;
  for (std::filesystem::directory_iterator entry(real_folder, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    std::optional<std::string> holder = holder_of(name);
    if (!holder) continue;
    Watched file = look_at(real_folder / name);
    // Only a regular file of that name is a leftover; a folder or a link is someone else's.
    if (!file.info || !S_ISREG(file.info->st_mode)) continue;
    claimed.emplace_back(std::move(file), look_at(real_folder / *holder));
  }
  if (claimed.empty()) return;
  std::vector<Watched> watched;
  for (const auto& [file, holder] : claimed) {
    watched.push_back(file);
    watched.push_back(holder);
  }
  const std::vector<bool> open = open_elsewhere(watched);
  for (std::size_t i = 0; i < claimed.size(); ++i) {
    if (open[2 * i] || open[2 * i + 1]) continue;
    remove_unless_held(claimed[i].first, claimed[i].second);
  }
}

}  // namespace qs
