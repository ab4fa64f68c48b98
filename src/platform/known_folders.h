// The user's known folders: local application data and home.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace qs {

// $HOME when it is set and not empty, else the home folder of the user's passwd entry.
// Fails with a text that begins "unknown path" when neither names a folder.
std::expected<std::filesystem::path, std::string> home_dir();

// $XDG_DATA_HOME when it is an absolute path, else ".local/share" in the home folder.
std::expected<std::filesystem::path, std::string> local_data_dir();

}  // namespace qs
