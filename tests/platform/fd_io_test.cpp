#include "platform/fd_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>

#include "test_support/temp_dir.h"

namespace qs {
namespace {

struct ReadCase {
  std::size_t size;
  std::size_t limit;
  bool fits;
};

// Sizes around the limit and around the reader's pieces, from a file and through a pipe.
class ReadToEndTest : public testing::TestWithParam<ReadCase> {};

std::string bytes_of(std::size_t size) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 26);
  return text;
}

void expect_read(int fd, const ReadCase& c, const std::string& text) {
  const auto read = read_to_end(fd, c.limit);
  if (c.fits) {
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, text);
  } else {
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), EFBIG);
  }
}

TEST_P(ReadToEndTest, FromAFile) {
  const TempDir dir;
  const std::string text = bytes_of(GetParam().size);
  const std::string path = dir.file("input");
  const int out = ::open(path.c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_TRUE(write_all(out, text));
  ::close(out);
  const int in = ::open(path.c_str(), O_RDONLY);
  expect_read(in, GetParam(), text);
  ::close(in);
}

TEST_P(ReadToEndTest, ThroughAPipe) {
  const std::string text = bytes_of(GetParam().size);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::thread writer([&] {
    (void)write_all(fds[1], text);  // the reader may stop before the end
    ::close(fds[1]);
  });
  expect_read(fds[0], GetParam(), text);
  ::close(fds[0]);
  writer.join();
}

constexpr std::size_t kUnbounded = std::numeric_limits<std::size_t>::max();

INSTANTIATE_TEST_SUITE_P(Sizes, ReadToEndTest,
                         testing::Values(ReadCase{0, kUnbounded, true}, ReadCase{0, 0, true}, ReadCase{1, 0, false},
                                         ReadCase{5, 5, true}, ReadCase{6, 5, false}, ReadCase{65536, 65536, true},
                                         ReadCase{65537, 65536, false}, ReadCase{3'000'000, kUnbounded, true},
                                         ReadCase{3'000'000, 3'000'000, true}, ReadCase{3'000'001, 3'000'000, false}));

TEST(ReadToEnd, AFailedReadIsItsErrno) {
  const auto read = read_to_end(-1);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), EBADF);
}

// A whole file replaces what was there, keeps an existing file's mode and reads back as written;
// a missing folder is the errno of the open.
TEST(WholeFile, WritesReplacesAndReadsBack) {
  TempDir dir;
  const std::filesystem::path path = dir.file("notes.md");
  ASSERT_TRUE(write_file(path, "a longer first text", 0600));
  EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0600));
  ASSERT_TRUE(write_file(path, "short", 0644));
  EXPECT_EQ(read_file(path), "short");
  EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0600));

  const std::filesystem::path nowhere = dir.path() / "missing" / "notes.md";
  EXPECT_EQ(write_file(nowhere, "x", 0600), std::unexpected(ENOENT));
  EXPECT_EQ(read_file(nowhere), std::unexpected(ENOENT));
}

}  // namespace
}  // namespace qs
