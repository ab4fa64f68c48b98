/*
 * Creates files and folders with modes set explicitly, and puts finished files in place by rename.
 * New content is first written under a hidden name in the destination's own folder, so that the
 * rename stays within one folder. Both replace_file and move_into_place flush the bytes, then
 * rename, then flush the folder: the new name must not reach the disk ahead of its content.
 * Failures travel as errno values.
 */
#include "platform/private_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/fd_io.h"
#include "platform/unique_fd.h"

namespace qs {

namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

bool is_folder(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The umask may only take bits away, so the mode is set again on what was just created.
std::expected<int, int> owned_by_user_alone(int fd) {
  // Takes over the descriptor: on failure it is closed here, with errno saved first because close
  // may change it, so callers must not close it again.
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

// The file is in place by now; a folder that cannot be flushed only loses durability.
void flush_folder_of(const std::filesystem::path& file) {
  const std::filesystem::path folder = file.parent_path();
  (void)flush(folder.empty() ? std::filesystem::path(".") : folder, O_RDONLY | O_DIRECTORY);
}

}  // namespace

// Works upwards by recursion until a folder exists, then makes the missing ones on the way back.
// For "a/b/c" with only "a" present, it makes "a/b" and then "a/b/c".
std::expected<void, int> create_private_folders(const std::filesystem::path& folder) {
  if (folder.empty()) return {};
  struct stat info {};
  if (::stat(folder.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return {};
    return std::unexpected(ENOTDIR);
  }
  if (errno != ENOENT) return std::unexpected(errno);
  const std::filesystem::path parent = folder.parent_path();
  // The parent of a bare relative name is empty and the parent of "/" is "/" itself; either one
  // ends the recursion.
  if (!parent.empty() && parent != folder) {
    if (auto made = create_private_folders(parent); !made) return made;
  }
  if (::mkdir(folder.c_str(), kFolderMode) != 0) {
    // The folder may have appeared since the stat, made by another process or by the recursion
    // itself: for "a/b/" the parent is "a/b", so the folder is there already when its own turn
    // comes.
    if (errno == EEXIST && is_folder(folder)) return {};
    return std::unexpected(errno);
  }
  if (::chmod(folder.c_str(), kFolderMode) != 0) return std::unexpected(errno);
  return {};
}

std::expected<void, int> create_private_file(const std::filesystem::path& path) {
  // O_EXCL makes the check for an existing file and the creation one step, so a file made by
  // another process is never altered here.
  const int created = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
  if (created < 0) {
    if (errno == EEXIST) return {};
    return std::unexpected(errno);
  }
  const auto owned = owned_by_user_alone(created);
  if (!owned) return std::unexpected(owned.error());
  ::close(*owned);
  return {};
}

// If another process creates the file between the two opens, the exclusive create fails with
// EEXIST and the second round opens that file. A dangling link gives ENOENT and then EEXIST in
// both rounds, so the loop is bounded and ends with EEXIST.
std::expected<int, int> open_private_file(const std::filesystem::path& path, int flags) {
  // Open what is there first, so an existing file keeps its mode; create only what is missing.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int existing = ::open(path.c_str(), (flags & ~O_CREAT) | O_CLOEXEC);
    if (existing >= 0) return existing;
    if (errno != ENOENT) return std::unexpected(errno);
    const int created = ::open(path.c_str(), flags | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
    if (created >= 0) return owned_by_user_alone(created);
    if (errno != EEXIST) return std::unexpected(errno);
  }
  return std::unexpected(EEXIST);
}

namespace {

// ".<destination's name>.quillstacks-copy-" and then the six letters and digits.
std::string beside_prefix(const std::filesystem::path& destination) {
  return "." + destination.filename().string() + ".quillstacks-copy-";
}

}  // namespace

std::expected<HeldFile, int> create_file_beside(const std::filesystem::path& destination) {
  return create_held_file((destination.parent_path() / beside_prefix(destination)).string());
}

bool is_file_beside(const std::filesystem::path& destination, std::string_view name) {
  const std::string prefix = beside_prefix(destination);
  return name.starts_with(prefix) && is_held_file_suffix(name.substr(prefix.size()));
}

std::expected<void, int> replace_file(const std::filesystem::path& destination, std::string_view bytes, mode_t mode) {
  auto beside = create_file_beside(destination);
  if (!beside) return std::unexpected(beside.error());
  // The lambda gathers each failure into one errno value, so the unlink below is the single place
  // that removes the unfinished file. `beside` lives until the function returns, which keeps the
  // lock held across the rename.
  const int error = [&] {
    UniqueFd file(::open(beside->path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
    if (file.get() < 0) return errno;
    if (auto written = write_all(file.get(), bytes); !written) return written.error();
    // The mode is set before the flush and the rename, so the file never stands at the destination
    // with another mode.
    if (::fchmod(file.get(), mode) != 0 || ::fsync(file.get()) != 0) return errno;
    // A write error may surface only at close, so the result is checked before the old file is
    // replaced.
    if (const int closed = file.close(); closed != 0) return closed;
    return ::rename(beside->path.c_str(), destination.c_str()) == 0 ? 0 : errno;
  }();
  if (error != 0) {
    ::unlink(beside->path.c_str());
    return std::unexpected(error);
  }
  flush_folder_of(destination);
  return {};
}

std::expected<void, int> move_into_place(const std::filesystem::path& written,
                                         const std::filesystem::path& destination) {
  if (auto flushed = flush(written, O_RDONLY); !flushed) return flushed;
  // RENAME_NOREPLACE lets the kernel refuse an existing destination in the same step as the
  // rename. Only EEXIST leads on to the check for an empty placeholder, such as
  // create_private_file makes; other errors are returned.
  if (::renameat2(AT_FDCWD, written.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno != EEXIST) return std::unexpected(errno);
    struct stat info {};
    // lstat judges the name itself, so a link is refused even when it points to an empty file.
    if (::lstat(destination.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != 0) {
      return std::unexpected(EEXIST);
    }
    if (::rename(written.c_str(), destination.c_str()) != 0) return std::unexpected(errno);
  }
  flush_folder_of(destination);
  return {};
}

}  // namespace qs
