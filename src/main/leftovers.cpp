#include "main/leftovers.h"

#include "platform/held_files.h"
#include "platform/private_files.h"
#include "updater/updater.h"

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace qs {

namespace {

// SQLite's journal of a file is named after it; it goes with that file.
constexpr std::string_view kJournal = "-journal";

// The update files of `program` beside it, and what scripts/install.sh was writing there when
// `installing` names it.
void remove_update_files(const std::filesystem::path& program, const std::optional<std::string>& installing) {
  const std::filesystem::path folder = program.parent_path();
  remove_unheld_files(folder, [&](std::string_view name) -> std::optional<std::string> {
    if (name == installing || program_of_update_file(folder / name) == program) return std::string(name);
    return std::nullopt;
  });
}

}  // namespace

void remove_leftovers(const LibraryPlaces& places) {
  const std::filesystem::path program = places.installed_program;
  // scripts/install.sh writes the program there first, held while it does.
  remove_update_files(program, "." + program.filename().string() + ".install");
  // Installed through a link, the program is updated where the link leads.
  std::error_code error;
  const std::filesystem::path real = std::filesystem::canonical(program, error);
  if (!error && real != program) remove_update_files(real, std::nullopt);

  const std::filesystem::path testing = places.testing_library;
  remove_unheld_files(testing.parent_path(), [&](std::string_view name) -> std::optional<std::string> {
    const std::string_view copy = name.ends_with(kJournal) ? name.substr(0, name.size() - kJournal.size()) : name;
    if (is_file_beside(testing, copy)) return std::string(copy);
    return std::nullopt;
  });
}

}  // namespace qs
