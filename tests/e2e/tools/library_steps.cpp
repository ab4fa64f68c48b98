// The test builds' steps at points of the library work: a FIFO named after the point, in the
// folder that QS_TEST_LIBRARY_STEPS names, holds the work there until the test has opened it for
// writing and closed it again. What the test does meanwhile (moving the library away, another
// file over it) happens at exactly that point.
#include "main/test_build.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace qs {

namespace {

std::string_view name_of(LibraryStep step) {
  switch (step) {
    case LibraryStep::Opened: return "opened";
    case LibraryStep::BeforeTransaction: return "before-transaction";
    case LibraryStep::BeforeCommit: return "before-commit";
    case LibraryStep::Committed: return "committed";
    case LibraryStep::WatcherReading: return "watcher-reading";
  }
  return "";
}

}  // namespace

LibrarySteps library_steps_from_environment() {
  const char* folder = std::getenv("QS_TEST_LIBRARY_STEPS");
  if (folder == nullptr || *folder == '\0') return {};
  return [folder = std::filesystem::path(folder)](LibraryStep step) {
    const std::filesystem::path fifo = folder / name_of(step);
    struct stat info {};
    if (::lstat(fifo.c_str(), &info) != 0 || !S_ISFIFO(info.st_mode)) return;
    // Opening waits for the test's writer, reading for it to close.
    const int fd = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
    char buffer[64];
    while (fd >= 0 && ::read(fd, buffer, sizeof buffer) > 0) {
    }
    if (fd >= 0) ::close(fd);
    ::unlink(fifo.c_str());
  };
}

}  // namespace qs
