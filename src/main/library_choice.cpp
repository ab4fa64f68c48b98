#include "main/library_choice.h"

#include "composition/unicode_text.h"
#include "library/library_file.h"

#include <system_error>

namespace qs {

namespace {

// With its links resolved, as the running program's own path is; as it stands where that fails.
std::string resolved(const std::string& path) {
  std::error_code error;
  std::filesystem::path real = std::filesystem::weakly_canonical(path, error);
  return error ? path : real.string();
}

// Whatever kind of entry it is; a failed query counts as missing.
bool has_metadata(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::status(path, error));
}

// An empty file is no library: an earlier release left one where its copy failed.
bool is_seeded(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (!std::filesystem::exists(status)) return false;
  return !std::filesystem::is_regular_file(status) || std::filesystem::file_size(path, error) != 0 || error;
}

}  // namespace

LibraryPlaces library_places(const std::filesystem::path& local_data_folder) {
  const std::filesystem::path library_folder = local_data_folder / "quillstack";
  return {
      .installed_library = (library_folder / "library.sqlite3").string(),
      .testing_library = (library_folder / "library.testing.sqlite3").string(),
      .installed_program = (local_data_folder / "quillstacks" / "quillstacks").string(),
  };
}

bool same_path_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return equal_ignoring_ascii_case(to_valid_utf8(a), to_valid_utf8(b));
}

LibResult<LibraryChoice> choose_library_file(const LibraryPlaces& places, std::string_view program_path) {
  if (same_path_ignoring_ascii_case(program_path, resolved(places.installed_program))) {
    return LibraryChoice{places.installed_library, ProgramCopy::Installed};
  }
  if (!is_seeded(places.testing_library) && has_metadata(places.installed_library)) {
    QS_TRY(copy_library(places.installed_library, places.testing_library));
  }
  return LibraryChoice{places.testing_library, ProgramCopy::Testing};
}

}  // namespace qs
