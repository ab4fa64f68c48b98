/*
 * Resolves per-user folders from environment variables first, with a fallback for when they are
 * unset or unusable. The data folder builds on home_dir, and the private runtime folder on
 * xdg_runtime_dir. Only private_runtime_dir touches the disk to make a folder, and it checks the
 * owner and mode of the one it falls back to.
 */
#include "platform/known_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "platform/os_error.h"
#include "platform/shown_path.h"
#include "platform/text_result.h"

namespace qs {

TextResult<std::filesystem::path> home_dir() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return std::filesystem::path(home);
  }
  long size_hint = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf answers -1 when it has no fixed limit, hence the 16384. The buffer holds the strings
  // that entry points to, so pw_dir must be copied into a path before it goes.
  std::vector<char> buffer(size_hint > 0 ? static_cast<std::size_t>(size_hint) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && *found->pw_dir != '\0') {
    return std::filesystem::path(found->pw_dir);
  }
  return std::unexpected(std::string("unknown path: the home folder is not known"));
}

TextResult<std::filesystem::path> local_data_dir() {
  // A relative value counts as unset, since it would change meaning with the working directory.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data == '/') {
    return std::filesystem::path(data);
  }
  auto home = home_dir();
  if (!home) return std::unexpected(std::string("unknown path: the local data folder is not known"));
  return *home / ".local" / "share";
}

std::optional<std::filesystem::path> xdg_runtime_dir() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime == '/') {
    return std::filesystem::path(runtime);
  }
  return std::nullopt;
}

TextResult<std::filesystem::path> private_runtime_dir() {
  std::error_code ignored;
  // A runtime folder that is named but does not exist falls through to the temporary folder.
  if (auto runtime = xdg_runtime_dir(); runtime && std::filesystem::is_directory(*runtime, ignored)) return *runtime;
  std::filesystem::path temp = std::filesystem::temp_directory_path(ignored);
  if (temp.empty()) temp = "/tmp";
  const std::filesystem::path folder = temp / ("quillstacks-" + std::to_string(getuid()));
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return std::unexpected("Could not make the folder " + shown_path(folder.native()) + ": " + os_error_text(errno));
  }
  // Made by someone else before us, it must still be ours alone.
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0) {
    return std::unexpected("Could not read the folder " + shown_path(folder.native()) + ": " + os_error_text(errno));
  }
  // lstat does not follow links, so a link fails the folder test. Mode 0750 leaves 050 under the
  // mask and is refused; 0700 leaves 0.
  if (!S_ISDIR(info.st_mode) || info.st_uid != getuid() || (info.st_mode & 077) != 0) {
    return std::unexpected("The folder " + shown_path(folder.native()) + " is not a folder of this user's alone.");
  }
  return folder;
}

}  // namespace qs
