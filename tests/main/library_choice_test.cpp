#include "main/library_choice.h"

#include "library/library_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_support/file_bytes.h"
#include "test_support/temp_dir.h"
#include "test_support/temp_library.h"

namespace qs {
namespace {

struct SamePathCase {
  const char* a;
  const char* b;
  bool same;
};

class SamePathIgnoringAsciiCaseTest : public testing::TestWithParam<SamePathCase> {};

TEST_P(SamePathIgnoringAsciiCaseTest, FoldsOnlyAsciiLetters) {
  EXPECT_EQ(same_path_ignoring_ascii_case(GetParam().a, GetParam().b), GetParam().same);
  EXPECT_EQ(same_path_ignoring_ascii_case(GetParam().b, GetParam().a), GetParam().same);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SamePathIgnoringAsciiCaseTest,
    testing::Values(SamePathCase{"/home/u/.local/share/quillstacks/quillstacks",
                                 "/home/u/.local/share/quillstacks/quillstacks", true},
                    SamePathCase{"/Home/U/.Local/SHARE/QuillStacks/quillSTACKS",
                                 "/home/u/.local/share/quillstacks/quillstacks", true},
                    SamePathCase{"/home/u/Ämter/q", "/home/u/ämter/q", false},
                    SamePathCase{"/home/u/x/../q", "/home/u/q", false}, SamePathCase{"/home/u//q", "/home/u/q", false},
                    SamePathCase{"/home/u/q/", "/home/u/q", false}, SamePathCase{"/tmp/\xff", "/tmp/\xfe", true},
                    SamePathCase{"/tmp/\xff", "/tmp/\xEF\xBF\xBD", true}, SamePathCase{"", "", true}));

TEST(LibraryPlaces, LiesUnderTheLocalDataFolder) {
  const LibraryPlaces places = library_places("/home/u/.local/share");
  EXPECT_EQ(places.installed_library, "/home/u/.local/share/quillstack/library.sqlite3");
  EXPECT_EQ(places.testing_library, "/home/u/.local/share/quillstack/library.testing.sqlite3");
  EXPECT_EQ(places.installed_program, "/home/u/.local/share/quillstacks/quillstacks");
}

std::int64_t bank_count(const std::string& path, const char* name) {
  Connection db = open_library(path).value();
  return db.query_int64("SELECT count(*) FROM banks WHERE name = ?1", name).value();
}

void make_installed_library(const LibraryPlaces& places) {
  Connection db = open_library(places.installed_library).value();
  ASSERT_TRUE(db.run("INSERT INTO banks (name, created_at, updated_at) VALUES ('Installed', 'x', 'x')"));
}

TEST(ChooseLibraryFile, TheInstalledCopyTakesTheInstalledLibraryAndCopiesNothing) {
  TempDir dir;
  const LibraryPlaces places = library_places(dir.path());
  const auto choice = choose_library_file(places, dir.file("QuillStacks/QUILLSTACKS"));
  ASSERT_TRUE(choice) << display_text(choice.error());
  EXPECT_EQ(choice->path, places.installed_library);
  EXPECT_EQ(choice->copy, ProgramCopy::Installed);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "quillstack"));
}

TEST(ChooseLibraryFile, TheInstalledCopyIsFoundThroughALinkedDataFolder) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "real" / "quillstacks");
  std::filesystem::create_directory_symlink(dir.path() / "real", dir.path() / "link");
  const LibraryPlaces places = library_places(dir.path() / "link");
  for (const bool program_exists : {false, true}) {
    if (program_exists) {
      ASSERT_TRUE(write_file_bytes(dir.file("real/quillstacks/quillstacks"), "program"));
    }
    // The running program's path comes with its links resolved.
    const auto choice = choose_library_file(places, dir.file("real/quillstacks/quillstacks"));
    ASSERT_TRUE(choice) << display_text(choice.error());
    EXPECT_EQ(choice->path, places.installed_library);
    EXPECT_EQ(choice->copy, ProgramCopy::Installed);
  }
}

TEST(ChooseLibraryFile, AnotherCopySeedsTheTestingLibraryOnce) {
  TempDir dir;
  const LibraryPlaces places = library_places(dir.path());
  make_installed_library(places);

  const auto first = choose_library_file(places, "/work/build/quillstacks");
  ASSERT_TRUE(first) << display_text(first.error());
  EXPECT_EQ(first->path, places.testing_library);
  EXPECT_EQ(first->copy, ProgramCopy::Testing);
  EXPECT_EQ(bank_count(places.testing_library, "Installed"), 1);

  {
    Connection testing = open_library(places.testing_library).value();
    ASSERT_TRUE(testing.run("INSERT INTO banks (name, created_at, updated_at) VALUES ('Testing', 'x', 'x')"));
    Connection installed = open_library(places.installed_library).value();
    ASSERT_TRUE(installed.run("INSERT INTO banks (name, created_at, updated_at) VALUES ('Later', 'x', 'x')"));
  }
  const auto second = choose_library_file(places, "/work/build/quillstacks");
  ASSERT_TRUE(second) << display_text(second.error());
  EXPECT_EQ(second->path, places.testing_library);
  EXPECT_EQ(bank_count(places.testing_library, "Testing"), 1);
  EXPECT_EQ(bank_count(places.testing_library, "Later"), 0);
}

TEST(ChooseLibraryFile, AnEmptyTestingLibraryIsSeeded) {
  TempDir dir;
  const LibraryPlaces places = library_places(dir.path());
  make_installed_library(places);
  ASSERT_TRUE(write_file_bytes(places.testing_library, ""));
  const auto choice = choose_library_file(places, "/work/build/quillstacks");
  ASSERT_TRUE(choice) << display_text(choice.error());
  EXPECT_EQ(choice->path, places.testing_library);
  EXPECT_EQ(bank_count(places.testing_library, "Installed"), 1);
}

TEST(ChooseLibraryFile, WithNeitherFileNothingIsCopied) {
  TempDir dir;
  const LibraryPlaces places = library_places(dir.path());
  const auto choice = choose_library_file(places, dir.file("quillstacks/quillstacks-copy"));
  ASSERT_TRUE(choice) << display_text(choice.error());
  EXPECT_EQ(choice->path, places.testing_library);
  EXPECT_EQ(choice->copy, ProgramCopy::Testing);
  EXPECT_FALSE(std::filesystem::exists(places.testing_library));
}

TEST(ChooseLibraryFile, AFolderInTheTestingLibrarysPlaceIsKept) {
  TempDir dir;
  const LibraryPlaces places = library_places(dir.path());
  make_installed_library(places);
  std::filesystem::create_directories(places.testing_library);
  const auto choice = choose_library_file(places, "/elsewhere/quillstacks");
  ASSERT_TRUE(choice) << display_text(choice.error());
  EXPECT_EQ(choice->path, places.testing_library);
  EXPECT_TRUE(std::filesystem::is_directory(places.testing_library));
}

TEST(ChooseLibraryFile, AFailedCopyIsTheError) {
  TempDir dir;
  const LibraryPlaces places = library_places(dir.path());
  std::filesystem::create_directories(dir.path() / "quillstack");
  ASSERT_TRUE(write_file_bytes(places.installed_library, "this is not a database, only some text"));
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    const auto choice = choose_library_file(places, "/elsewhere/quillstacks");
    ASSERT_FALSE(choice);
    EXPECT_EQ(display_text(choice.error()), "file is not a database");
    EXPECT_FALSE(std::filesystem::exists(places.testing_library));
  }
}

}  // namespace
}  // namespace qs
