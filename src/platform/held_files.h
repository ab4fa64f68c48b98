// Files that a process writes beside their destination before it moves them there are held under
// a lock (flock) for as long as their writer has them open, so that a later start can tell a file
// that a killed process left behind from one that another process is writing now. Their names
// are hidden and carry the program's name and what they are for, so that no file of a user's
// looks like one.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/unique_fd.h"

namespace qs {

struct HeldFile {
  std::filesystem::path path;
  // Open for reading only, so that the file can be run once written; holds the lock until it
  // closes.
  UniqueFd lock;
};

// A new empty file, 0600, named `prefix` followed by six letters and digits, held by this process;
// written through a descriptor of its own. The errno of a failure.
std::expected<HeldFile, int> create_held_file(const std::string& prefix);

// True for the six letters and digits that create_held_file puts after its prefix.
bool is_held_file_suffix(std::string_view text);

// Removes the regular files of `folder` that `holder_of` claims and that nobody uses any more: no
// other process has the file or its holder open or mapped, and nobody holds a lock of any kind
// (flock, POSIX or open file description) on the holder. `holder_of` answers, for a name, the name
// of the held file that decides (the name itself, or that of the file it belongs to, which may be
// gone already), or nothing for a file that is not such a leftover. A folder that cannot be read,
// and a file that cannot be removed, stay.
void remove_unheld_files(const std::filesystem::path& folder,
                         const std::function<std::optional<std::string>(std::string_view name)>& holder_of);

}  // namespace qs
