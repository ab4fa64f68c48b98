#include "library/sqlite_names.h"

#include <fcntl.h>
#include <limits.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace qs {

namespace {

namespace fs = std::filesystem;

// The longest full path SQLite's unix files open: 512 bytes with the journal's "-journal".
constexpr std::size_t kLongestSqlitePath = 512 - 8;
// The prefix of a name through a folder's descriptor.
constexpr std::string_view kThroughFolder = "/proc/self/fd/";
// Links followed in the file's own place before giving up, as the system does.
constexpr int kMostLinks = 40;

std::unexpected<LibraryError> os_failure(int code) { return std::unexpected(LibraryError::filesystem(code)); }

// A refusal of the database layer, with no SQLite codes.
std::unexpected<LibraryError> refusal(std::string message) {
  return std::unexpected(LibraryError::database({std::nullopt, std::nullopt, std::move(message)}));
}

// The full path SQLite makes of the name (links followed, from the working folder); empty when
// the system cannot tell it, which SQLite then reports, and none when it is too long for the
// system to name.
std::optional<std::string> full_path_of(const std::string& name) {
  const auto real_path = [](const char* path) -> std::optional<std::string> {
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path, nullptr), &std::free);
    if (real != nullptr) return std::string(real.get());
    if (errno == ENAMETOOLONG) return std::nullopt;
    return std::string();
  };
  if (::access(name.c_str(), F_OK) == 0 || errno != ENOENT) return real_path(name.c_str());
  // A file still to be made: its folder's path and its name.
  const fs::path path(name);
  const std::optional<std::string> folder = real_path(path.parent_path().c_str());
  if (!folder || folder->empty()) return folder;
  return *folder + "/" + path.filename().string();
}

UniqueFd open_folder(int at, const fs::path& folder) {
  return UniqueFd(::openat(at, folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

LibResult<SqliteFileName> through_folder(const std::string& name) {
  fs::path file(name);
  UniqueFd folder = open_folder(AT_FDCWD, file.parent_path());
  if (folder.get() < 0) return os_failure(errno);
  std::string base = file.filename();
  for (int links = 0;; ++links) {
    char target[PATH_MAX];
    const ssize_t size = ::readlinkat(folder.get(), base.c_str(), target, sizeof target);
    if (size < 0) break;  // not a link, or not there: the name as it is
    if (links == kMostLinks) return os_failure(ELOOP);
    if (static_cast<std::size_t>(size) == sizeof target) return os_failure(ENAMETOOLONG);
    const fs::path next(std::string(target, static_cast<std::size_t>(size)));
    UniqueFd next_folder = open_folder(next.is_absolute() ? AT_FDCWD : folder.get(), next.parent_path());
    if (next_folder.get() < 0) return os_failure(errno);
    folder = std::move(next_folder);
    base = next.filename();
  }
  if (base.empty() || base == "." || base == "..") return os_failure(EISDIR);
  std::string through = std::string(kThroughFolder) + std::to_string(folder.get()) + "/" + base;
  return SqliteFileName{std::move(through), std::move(folder)};
}

sqlite3_vfs* unix_vfs = nullptr;

// A name through a folder's descriptor is a full path already, and must stay one: following its
// link would give back the long path.
int full_pathname(sqlite3_vfs*, const char* name, int size, char* out) {
  if (!std::string_view(name).starts_with(kThroughFolder)) return unix_vfs->xFullPathname(unix_vfs, name, size, out);
  const std::size_t length = std::strlen(name);
  if (length >= static_cast<std::size_t>(size)) return SQLITE_CANTOPEN;
  std::memcpy(out, name, length + 1);
  return SQLITE_OK;
}

}  // namespace

LibResult<std::string> sqlite_file_name(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return refusal("The library path holds a NUL character.");
  if (path.empty()) return refusal("The library path is empty.");
  // A relative name is anchored at the working folder, so that nothing ("file:...", ":memory:")
  // is read as anything but a file name.
  return path.front() == '/' ? std::string(path) : "./" + std::string(path);
}

LibResult<SqliteFileName> sqlite_open_name(std::string_view path) {
  std::string name = QS_TRY(sqlite_file_name(path));
  const std::optional<std::string> full = full_path_of(name);
  if (!full || full->size() > kLongestSqlitePath) return through_folder(name);
  // A name given in the form of one through a folder is handed over as SQLite would make it.
  if (name.starts_with(kThroughFolder) && !full->empty()) name = *full;
  return SqliteFileName{std::move(name), UniqueFd()};
}

void register_sqlite_vfs() {
  unix_vfs = sqlite3_vfs_find("unix");
  if (unix_vfs == nullptr) return;
  static sqlite3_vfs vfs = *unix_vfs;
  vfs.pNext = nullptr;
  vfs.zName = kSqliteVfs;
  vfs.xFullPathname = full_pathname;
  sqlite3_vfs_register(&vfs, 0);
}

}  // namespace qs
