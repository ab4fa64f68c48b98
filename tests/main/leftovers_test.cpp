#include "main/leftovers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/held_files.h"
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

class Leftovers : public testing::Test {
 protected:
  Leftovers() : places_(library_places(dir_.path())) {
    std::filesystem::create_directories(program_folder());
    std::filesystem::create_directories(library_folder());
  }

  std::filesystem::path program_folder() const { return dir_.path() / "quillstacks"; }
  std::filesystem::path library_folder() const { return dir_.path() / "quillstack"; }
  void write(const std::filesystem::path& path) const { ASSERT_TRUE(write_file_bytes(path.string(), "bytes")); }

  TempDir dir_;
  LibraryPlaces places_;
};

TEST_F(Leftovers, RemovesWhatNoProcessHoldsAndNothingElse) {
  const std::vector<std::string> kept_programs{"quillstacks", ".quillstacks.installed", ".quillstacks.update-Ab12C",
                                               ".other.update-Ab12Cd", "quillstacks.update-Ab12Cd"};
  for (const std::string& name : kept_programs) write(program_folder() / name);
  for (const char* name : {".quillstacks.update-Ab12Cd", ".quillstacks.update-000000", ".quillstacks.install"}) {
    write(program_folder() / name);
  }
  std::filesystem::create_directory(program_folder() / ".quillstacks.update-Folder");
  std::filesystem::create_symlink("quillstacks", program_folder() / ".quillstacks.update-Linked");
  auto updating = create_held_file((program_folder() / ".quillstacks.update-").string());
  ASSERT_TRUE(updating);

  const std::vector<std::string> kept_libraries{"library.sqlite3", "library.sqlite3.Qw12Er", "library.testing.sqlite3",
                                                "library.testing.sqlite3-journal",
                                                "library.testing.sqlite3.Qw12E-journal"};
  for (const std::string& name : kept_libraries) write(library_folder() / name);
  for (const char* name : {"library.testing.sqlite3.Qw12Er", "library.testing.sqlite3.Qw12Er-journal",
                           "library.testing.sqlite3.Ty56Ui-journal"}) {
    write(library_folder() / name);
  }
  auto seeding = create_held_file(places_.testing_library + ".");
  ASSERT_TRUE(seeding);
  write(seeding->path.string() + "-journal");

  remove_leftovers(places_);
  std::vector<std::string> programs = kept_programs;
  programs.insert(programs.end(),
                  {".quillstacks.update-Folder", ".quillstacks.update-Linked", updating->path.filename().string()});
  std::ranges::sort(programs);
  EXPECT_EQ(names_in(program_folder()), programs);
  std::vector<std::string> libraries = kept_libraries;
  const std::string copy = seeding->path.filename();
  libraries.insert(libraries.end(), {copy, copy + "-journal"});
  std::ranges::sort(libraries);
  EXPECT_EQ(names_in(library_folder()), libraries);

  // Once their writers let them go, they are leftovers too.
  updating->lock.close();
  seeding->lock.close();
  remove_leftovers(places_);
  programs.erase(std::ranges::find(programs, updating->path.filename().string()));
  EXPECT_EQ(names_in(program_folder()), programs);
  EXPECT_EQ(names_in(library_folder()), kept_libraries);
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
