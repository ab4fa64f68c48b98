// File modes for tests of what the program creates: a scope with a chosen umask, and a path's
// permission bits.
#pragma once

#include <sys/stat.h>

#include <filesystem>

namespace qs {

// Sets the process's umask for the scope and puts the old one back at its end.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : saved_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(saved_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t saved_;
};

// The permission bits of the entry itself (links not followed); 07777 when it cannot be read.
inline mode_t permissions_of(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return 07777;
  return info.st_mode & 07777;
}

}  // namespace qs
