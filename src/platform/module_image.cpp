#include "platform/module_image.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/fd_io.h"
#include "platform/known_folders.h"
#include "platform/os_error.h"
#include "platform/shown_path.h"
#include "platform/text_result.h"

namespace qs {
namespace {

std::string dl_error_text() {
  const char* text = dlerror();
  return text != nullptr ? text : "unknown error";
}

// Loads the module from the fresh file open as `fd` (negative: the errno of its failed opening).
// The file stays open while the module is loaded: its /proc/self/fd path is the module's name in
// the loader's list, which debuggers and sanitizer reports read the module's symbols from.
TextResult<void*> load_from(int fd, std::span<const unsigned char> image) {
  if (fd < 0) return std::unexpected(os_error_text(errno));
  const std::string_view bytes(reinterpret_cast<const char*>(image.data()), image.size());
  if (auto written = write_all(fd, bytes); !written) {
    close(fd);
    return std::unexpected(os_error_text(written.error()));
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  // Every reference is bound now: one that cannot be fails this start, not the program later on.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    std::string error = dl_error_text();
    close(fd);
    return std::unexpected(error);
  }
  return module;
}

std::filesystem::path runtime_dir() {
  if (auto runtime = xdg_runtime_dir()) return *runtime;
  std::error_code ignored;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(ignored);
  return temp.empty() ? "/tmp" : temp;
}

}  // namespace

TextResult<void*> load_module_symbol(std::string_view name, std::span<const unsigned char> image, const char* symbol) {
  auto module = load_from(memfd_create(std::string(name).c_str(), MFD_CLOEXEC), image);
  if (!module) {
    const std::filesystem::path folder = runtime_dir();
    auto on_disk = load_from(open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0700), image);
    if (!on_disk) {
      return std::unexpected("in memory: " + module.error() + "; in " + shown_path(folder.native()) + ": " +
                             on_disk.error());
    }
    module = on_disk;
  }
  void* found = dlsym(*module, symbol);
  if (found == nullptr) return std::unexpected(dl_error_text());
  return found;
}

}  // namespace qs
