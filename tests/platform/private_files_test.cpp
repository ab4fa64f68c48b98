/*
 * Checks that new folders get mode 0700 and new files 0600 under three different umasks, and that
 * what exists already keeps its mode and content. It also follows a file from create_file_beside
 * through move_into_place, which accepts a missing or empty destination and refuses a filled one.
 * Failures are compared as errno values.
 */
#include "platform/private_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "test_support/file_mode.h"
#include "test_support/temp_dir.h"

namespace qs {
namespace {

// A umask that takes nothing away, and one that would even take the owner's bits.
class PrivateFilesTest : public testing::TestWithParam<mode_t> {};

TEST_P(PrivateFilesTest, WhatIsCreatedIsTheUsersAloneAndWhatExistsIsKept) {
  const TempDir dir;
  const std::filesystem::path kept = dir.path() / "kept";
  std::filesystem::create_directory(kept);
  ::chmod(kept.c_str(), 0755);
  std::ofstream(kept / "old.txt") << "old";
  ::chmod((kept / "old.txt").c_str(), 0644);

  // Set only after the existing files are in place. Under 0277 a plain mkdir with 0700 would give
  // 0500, and an ordinary user could then create nothing inside the folder.
  const ScopedUmask mask(GetParam());
  ASSERT_TRUE(create_private_folders(kept / "a" / "b"));
  ASSERT_TRUE(create_private_file(kept / "a" / "new"));
  // Succeeds on a file that exists and must not truncate it: the content is read back as "old"
  // below.
  ASSERT_TRUE(create_private_file(kept / "old.txt"));
  // The flags hold no O_CREAT although the file does not exist yet, so creating it is left to
  // open_private_file.
  const auto opened = open_private_file(kept / "a" / "b" / "log", O_WRONLY | O_APPEND);
  ASSERT_TRUE(opened);
  ::close(*opened);
  const auto beside = create_file_beside(kept / "a" / "copy");
  ASSERT_TRUE(beside);

  EXPECT_EQ(permissions_of(kept), 0755u);
  EXPECT_EQ(permissions_of(kept / "a"), 0700u);
  EXPECT_EQ(permissions_of(kept / "a" / "b"), 0700u);
  EXPECT_EQ(permissions_of(kept / "a" / "new"), 0600u);
  EXPECT_EQ(permissions_of(kept / "a" / "b" / "log"), 0600u);
  EXPECT_EQ(permissions_of(beside->path), 0600u);
  EXPECT_EQ(permissions_of(kept / "old.txt"), 0644u);
  std::ifstream old(kept / "old.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "old");
}

INSTANTIATE_TEST_SUITE_P(Umasks, PrivateFilesTest, testing::Values(mode_t{0}, mode_t{022}, mode_t{0277}));

TEST(PrivateFiles, AFileInTheWayOfAFolderIsNotADirectory) {
  const TempDir dir;
  std::ofstream(dir.path() / "plain") << "x";
  const auto made = create_private_folders(dir.path() / "plain" / "sub");
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error(), ENOTDIR);
}

TEST(PrivateFiles, MovesIntoAnEmptyOrMissingPlaceOnly) {
  const TempDir dir;
  for (const char* place : {"missing", "empty"}) {
    SCOPED_TRACE(place);
    const std::filesystem::path destination = dir.path() / place;
    if (std::string(place) == "empty") std::ofstream(destination).close();
    const auto written = create_file_beside(destination);
    ASSERT_TRUE(written);
    std::ofstream(written->path) << "whole";
    ASSERT_TRUE(move_into_place(written->path, destination));
    EXPECT_FALSE(std::filesystem::exists(written->path));
    EXPECT_EQ(std::filesystem::file_size(destination), 5u);
  }
  // The loop has left 5 bytes in "missing", so this move is refused. The new file is still empty,
  // so a replaced destination would show a size of 0.
  const auto written = create_file_beside(dir.path() / "missing");
  ASSERT_TRUE(written);
  const auto refused = move_into_place(written->path, dir.path() / "missing");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), EEXIST);
  EXPECT_EQ(std::filesystem::file_size(dir.path() / "missing"), 5u);
}

}  // namespace
}  // namespace qs
