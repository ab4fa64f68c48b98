// Which library file this run uses: the installed program works on the real library, every other
// copy on a testing copy of it, seeded once.
#pragma once

#include "library/library_error.h"
#include "platform/program_path.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace qs {

struct LibraryPlaces {
  std::string installed_library;  // "library.sqlite3" in "quillstack"
  std::string testing_library;    // "library.testing.sqlite3" beside it
  std::string installed_program;  // "quillstacks" in "quillstacks"
};

// The places under the local data folder.
LibraryPlaces library_places(const std::filesystem::path& local_data_folder);

// Byte-equal once both are UTF-8 (bad bytes as U+FFFD) and A-Z are lowered; nothing else folds.
bool same_path_ignoring_ascii_case(std::string_view a, std::string_view b);

struct LibraryChoice {
  std::string path;
  ProgramCopy copy = ProgramCopy::Installed;
};

// `program_path` is the running program's path with its links resolved; the installed program's
// path is compared in the same form. The installed copy takes the installed library and looks at
// no library file. Any other copy takes the testing library; when that is missing and the
// installed library exists, the installed library is copied there first. A failed copy is the
// error.
LibResult<LibraryChoice> choose_library_file(const LibraryPlaces& places, std::string_view program_path);

}  // namespace qs
