#include "platform/fd_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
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

TEST(WholeFile, AMissingFileIsTheErrnoOfTheOpen) {
  TempDir dir;
  EXPECT_EQ(read_file(dir.path() / "missing" / "notes.md"), std::unexpected(ENOENT));
}

// What open_regular_file answers for a path: the descriptor's file, its text, or why not.
std::string opened_as(const std::filesystem::path& path, int flags) {
  auto opened = open_regular_file(path, flags, 0600);
  if (!opened) return "errno " + std::to_string(opened.error());
  if (!*opened) return "not a regular file";
  return "opened: " + read_to_end((*opened)->get()).value_or("?");
}

TEST(OpenRegularFile, OpensRegularFilesAndLinksToThemOnly) {
  TempDir dir;
  const std::filesystem::path plain = dir.file("plain.md"), link = dir.file("link.md"), fifo = dir.file("fifo.md");
  std::ofstream(plain) << "text";
  std::filesystem::create_symlink(plain, link);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_symlink(fifo, dir.file("to-fifo.md"));
  std::filesystem::create_symlink("/dev/zero", dir.file("to-zero.md"));
  std::filesystem::create_directory(dir.file("folder.md"));
  struct Case {
    std::filesystem::path path;
    int flags;
    std::string answer;
  };
  const Case cases[] = {
      {plain, O_RDONLY, "opened: text"},
      {link, O_RDONLY, "opened: text"},
      // Neither waits for a writer or a reader.
      {fifo, O_RDONLY, "not a regular file"},
      {fifo, O_WRONLY | O_CREAT, "not a regular file"},
      {dir.file("to-fifo.md"), O_RDONLY, "not a regular file"},
      {dir.file("to-zero.md"), O_RDONLY, "not a regular file"},
      {dir.file("folder.md"), O_WRONLY | O_CREAT, "not a regular file"},
      {dir.file("missing.md"), O_RDONLY, "errno " + std::to_string(ENOENT)},
      {dir.path() / "missing" / "new.md", O_WRONLY | O_CREAT, "errno " + std::to_string(ENOENT)},
  };
  for (const Case& c : cases) EXPECT_EQ(opened_as(c.path, c.flags), c.answer) << c.path;
  EXPECT_EQ(opened_as(dir.file("new.md"), O_RDWR | O_CREAT), "opened: ");
  EXPECT_EQ(std::filesystem::status(dir.file("new.md")).permissions(), std::filesystem::perms(0600));
}

}  // namespace
}  // namespace qs
