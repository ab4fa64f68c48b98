#include "platform/held_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>

#include <cerrno>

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

}  // namespace
}  // namespace qs
