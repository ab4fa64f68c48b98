// The user's known folders: local application data, home and the runtime folder.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/text_result.h"

namespace qs {

// $HOME when it is set and not empty, else the home folder of the user's passwd entry.
// Fails with a text that begins "unknown path" when neither names a folder.
TextResult<std::filesystem::path> home_dir();

// $XDG_DATA_HOME when it is an absolute path, else ".local/share" in the home folder.
TextResult<std::filesystem::path> local_data_dir();

// $XDG_RUNTIME_DIR when it is an absolute path.
std::optional<std::filesystem::path> xdg_runtime_dir();

// A folder for the run's sockets and locks that only this user can reach: $XDG_RUNTIME_DIR when
// it is an absolute path to a folder, else "quillstacks-<uid>" in the system's temporary folder,
// made 0700 when missing. Fails with a text when that folder cannot be made, or is a link, another user's
// or open to others.
TextResult<std::filesystem::path> private_runtime_dir();

}  // namespace qs
