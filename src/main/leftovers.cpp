#include "main/leftovers.h"

#include "platform/held_files.h"
#include "shell/core/updater.h"

#include <optional>
#include <string>
#include <string_view>

namespace qs {

namespace {

// SQLite's journal of a file is named after it; it goes with that file.
constexpr std::string_view kJournal = "-journal";

}  // namespace

void remove_leftovers(const LibraryPlaces& places) {
  const std::filesystem::path program = places.installed_program;
  const std::filesystem::path program_folder = program.parent_path();
  // scripts/install.sh writes the program there first, held while it does.
  const std::string installing = "." + program.filename().string() + ".install";
  remove_unheld_files(program_folder, [&](std::string_view name) -> std::optional<std::string> {
    if (name == installing || program_of_update_file(program_folder / name) == program) return std::string(name);
    return std::nullopt;
  });

  const std::filesystem::path testing = places.testing_library;
  const std::string seeding = testing.filename().string() + ".";
  remove_unheld_files(testing.parent_path(), [&](std::string_view name) -> std::optional<std::string> {
    const std::string_view copy = name.ends_with(kJournal) ? name.substr(0, name.size() - kJournal.size()) : name;
    if (copy.starts_with(seeding) && is_held_file_suffix(copy.substr(seeding.size()))) return std::string(copy);
    return std::nullopt;
  });
}

}  // namespace qs
