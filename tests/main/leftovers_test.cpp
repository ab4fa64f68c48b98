#include "main/leftovers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/held_files.h"
#include "platform/private_files.h"
#include "test_support/file_bytes.h"
#include "test_support/temp_dir.h"

namespace qs {
namespace {

std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::ranges::sort(names);
  return names;
}

std::vector<std::string> sorted(std::vector<std::string> names) {
  std::ranges::sort(names);
  return names;
}

class Leftovers : public testing::Test {
 protected:
  Leftovers() : places_(library_places(dir_.path())) {
    std::filesystem::create_directories(program_folder());
    std::filesystem::create_directories(library_folder());
  }

  std::filesystem::path program_folder() const { return dir_.path() / "quillstacks"; }
  std::filesystem::path library_folder() const { return dir_.path() / "quillstack"; }
  void write(const std::filesystem::path& path) const { ASSERT_TRUE(write_file_bytes(path.string(), "bytes")); }
  void write_all(const std::filesystem::path& folder, const std::vector<std::string>& names) const {
    for (const std::string& name : names) write(folder / name);
  }

  TempDir dir_;
  LibraryPlaces places_;
};

// A user's files that look like what the program leaves, and the program's own: only the exact
// shapes go, and only regular files.
TEST_F(Leftovers, RemovesExactlyTheProgramsOwnShapes) {
  const std::vector<std::string> users_programs{
      "quillstacks",          ".quillstacks.installed",    ".quillstacks.update-Ab12C",  ".quillstacks.update-Ab12Cd7",
      ".other.update-Ab12Cd", "quillstacks.update-Ab12Cd", ".quillstacks.update-my-fix", ".quillstacks.update-a.b-c_",
  };
  write_all(program_folder(), users_programs);
  write_all(program_folder(), {".quillstacks.update-Ab12Cd", ".quillstacks.update-000000", ".quillstacks.install"});
  std::filesystem::create_directory(program_folder() / ".quillstacks.update-Folder");
  std::filesystem::create_symlink("quillstacks", program_folder() / ".quillstacks.update-Linked");

  const std::vector<std::string> users_libraries{
      "library.sqlite3",
      "library.testing.sqlite3",
      "library.testing.sqlite3-journal",
      "library.testing.sqlite3.backup",
      "library.testing.sqlite3.backup-journal",
      "library.testing.sqlite3.abcdef",
      "library.testing.sqlite3.2024v1",
      "library.testing.sqlite3.Qw12Er-journal",
      ".library.testing.sqlite3.quillstacks-copy-Qw12E",
      ".library.testing.sqlite3.quillstacks-copy-Qw12E-journal",
      ".library.sqlite3.quillstacks-copy-Qw12Er",
      ".library.testing.sqlite3.quillstacks-copy-Qw_2Er",
  };
  write_all(library_folder(), users_libraries);
  write_all(library_folder(), {".library.testing.sqlite3.quillstacks-copy-Qw12Er",
                               ".library.testing.sqlite3.quillstacks-copy-Qw12Er-journal",
                               ".library.testing.sqlite3.quillstacks-copy-Ty56Ui-journal"});
  std::filesystem::create_directory(library_folder() / ".library.testing.sqlite3.quillstacks-copy-Folder");

  remove_leftovers(places_);
  std::vector<std::string> programs = users_programs;
  programs.insert(programs.end(), {".quillstacks.update-Folder", ".quillstacks.update-Linked"});
  EXPECT_EQ(names_in(program_folder()), sorted(programs));
  std::vector<std::string> libraries = users_libraries;
  libraries.push_back(".library.testing.sqlite3.quillstacks-copy-Folder");
  EXPECT_EQ(names_in(library_folder()), sorted(libraries));
}

TEST_F(Leftovers, KeepsWhatItsWritersStillHoldUntilTheyLetGo) {
  auto updating = create_held_file((program_folder() / ".quillstacks.update-").string());
  ASSERT_TRUE(updating);
  auto seeding = create_file_beside(places_.testing_library);
  ASSERT_TRUE(seeding);
  write(seeding->path.string() + "-journal");
  const std::vector<std::string> programs = names_in(program_folder());
  const std::vector<std::string> libraries = names_in(library_folder());
  ASSERT_EQ(libraries.size(), 2u);

  remove_leftovers(places_);
  EXPECT_EQ(names_in(program_folder()), programs);
  EXPECT_EQ(names_in(library_folder()), libraries);

  updating->lock.close();
  seeding->lock.close();
  remove_leftovers(places_);
  EXPECT_EQ(names_in(program_folder()), std::vector<std::string>{});
  EXPECT_EQ(names_in(library_folder()), std::vector<std::string>{});
}

// Installed through a link, the program is updated where the link leads, under its name there.
TEST_F(Leftovers, LooksBesideTheFileThatAnInstalledLinkLeadsTo) {
  const std::filesystem::path releases = dir_.path() / "releases";
  std::filesystem::create_directory(releases);
  write(releases / "qs-1.14");
  std::filesystem::create_symlink(releases / "qs-1.14", places_.installed_program);
  write_all(releases, {".qs-1.14.update-Ab12Cd", ".qs-1.14.update-my-fix", ".quillstacks.update-Ab12Cd"});
  write(program_folder() / ".quillstacks.update-Cd34Ef");

  remove_leftovers(places_);
  EXPECT_EQ(names_in(releases),
            (std::vector<std::string>{".qs-1.14.update-my-fix", ".quillstacks.update-Ab12Cd", "qs-1.14"}));
  EXPECT_EQ(names_in(program_folder()), std::vector<std::string>{"quillstacks"});
}

TEST_F(Leftovers, MissingFoldersAreNoFailure) {
  std::filesystem::remove_all(program_folder());
  std::filesystem::remove_all(library_folder());
  remove_leftovers(places_);
  EXPECT_FALSE(std::filesystem::exists(program_folder()));
  EXPECT_FALSE(std::filesystem::exists(library_folder()));
}

}  // namespace
}  // namespace qs
