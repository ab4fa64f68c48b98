#include "platform/held_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "test_support/file_bytes.h"
#include "test_support/file_mode.h"
#include "test_support/temp_dir.h"

namespace qs {
namespace {

bool is_held(const std::filesystem::path& path) {
  const UniqueFd other(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  return other.get() >= 0 && ::flock(other.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

TEST(HeldFiles, ANewFileIsTheUsersAloneAndHeldUntilItsLockCloses) {
  const TempDir dir;
  const ScopedUmask mask(0277);
  auto held = create_held_file(dir.file("copy."));
  ASSERT_TRUE(held);
  const std::string name = held->path.filename();
  ASSERT_TRUE(name.starts_with("copy.")) << name;
  EXPECT_TRUE(is_held_file_suffix(name.substr(5))) << name;
  EXPECT_EQ(std::filesystem::file_size(held->path), 0u);
  EXPECT_EQ(permissions_of(held->path), 0600u);
  EXPECT_TRUE(is_held(held->path));
  held->lock.close();
  EXPECT_FALSE(is_held(held->path));
}

TEST(HeldFiles, TellsTheSuffixOfAHeldFile) {
  for (const char* suffix : {"Ab12Cz", "000000", "zzzzzz"}) EXPECT_TRUE(is_held_file_suffix(suffix)) << suffix;
  for (const char* suffix : {"", "Ab12C", "Ab12Cz9", "Ab-2Cz", "Ab.2Cz", "Ab12C\xc3"}) {
    EXPECT_FALSE(is_held_file_suffix(suffix)) << suffix;
  }
}

// How another process holds a file.
enum class Hold { Open, PosixLock, OfdLock, Flock, Mapped };

// A process other than this one that holds `path` in the given way until it is let go.
class OtherProcess {
 public:
  OtherProcess(const std::filesystem::path& path, Hold hold) {
    int ready[2], release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) std::abort();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      const int fd = ::open(path.c_str(), O_RDWR);
      struct flock range {};
      range.l_type = F_WRLCK;
      range.l_whence = SEEK_SET;
      range.l_len = 1;
      bool held = fd >= 0;
      if (hold == Hold::PosixLock) held = held && ::fcntl(fd, F_SETLK, &range) == 0;
      if (hold == Hold::OfdLock) held = held && ::fcntl(fd, F_OFD_SETLK, &range) == 0;
      if (hold == Hold::Flock) held = held && ::flock(fd, LOCK_SH) == 0;
      if (hold == Hold::Mapped) {
        held = held && ::mmap(nullptr, 1, PROT_READ, MAP_SHARED, fd, 0) != MAP_FAILED;
        ::close(fd);  // what is mapped stays in use without a descriptor
      }
      (void)!::write(ready[1], held ? "1" : "0", 1);
      char byte;
      (void)!::read(release[0], &byte, 1);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char byte = '0';
    held_ = ::read(ready[0], &byte, 1) == 1 && byte == '1';
    ::close(ready[0]);
  }
  ~OtherProcess() { let_go(); }

  bool held() const { return held_; }
  void let_go() {
    if (pid_ <= 0) return;
    ::close(release_);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool held_ = false;
};

// A leftover that another process has open, whatever lock it takes (SQLite's are POSIX record
// locks) or none, or has mapped (as a program running from it), stays; once let go, it goes.
TEST(HeldFiles, AFileAnotherProcessHoldsInAnyWayStays) {
  const TempDir dir;
  for (const Hold hold : {Hold::Open, Hold::PosixLock, Hold::OfdLock, Hold::Flock, Hold::Mapped}) {
    SCOPED_TRACE(static_cast<int>(hold));
    const std::filesystem::path leftover = dir.path() / "leftover";
    ASSERT_TRUE(write_file_bytes(leftover.string(), "bytes"));
    const auto claim = [](std::string_view name) -> std::optional<std::string> {
      if (name == "leftover") return std::string(name);
      return std::nullopt;
    };
    OtherProcess other(leftover, hold);
    ASSERT_TRUE(other.held());
    remove_unheld_files(dir.path(), claim);
    EXPECT_TRUE(std::filesystem::exists(leftover));
    other.let_go();
    remove_unheld_files(dir.path(), claim);
    EXPECT_FALSE(std::filesystem::exists(leftover));
  }
}

}  // namespace
}  // namespace qs
