// Folders and files that the program creates hold its user's private data: folders are made 0700
// and files 0600, whatever the umask. What already exists keeps the mode it has.
#pragma once

#include <expected>
#include <filesystem>
#include <string_view>

#include <sys/types.h>

#include "platform/held_files.h"

namespace qs {

// Creates the folder and every missing folder above it; an existing folder is fine. The errno of
// the first failure.
std::expected<void, int> create_private_folders(const std::filesystem::path& folder);

// Creates the file empty unless something is there already (then nothing is done). The errno of
// a failure.
std::expected<void, int> create_private_file(const std::filesystem::path& path);

// Opens the file with `flags` (O_CREAT is implied), creating it 0600 when it is missing. The
// descriptor, or the errno of the failure.
std::expected<int, int> open_private_file(const std::filesystem::path& path, int flags);

// A new empty file beside `destination`, held by this process while its descriptor is open: the
// place to write a file that `move_into_place` then puts at `destination` whole. It is named
// ".<destination's name>.quillstacks-copy-" and six letters and digits.
std::expected<HeldFile, int> create_file_beside(const std::filesystem::path& destination);
// True for the name of a file that create_file_beside makes for `destination`, and no other.
bool is_file_beside(const std::filesystem::path& destination, std::string_view name);

// Puts `bytes` at `destination` whole or not at all: written into a new file beside it (as
// create_file_beside makes it), given `mode`, flushed and renamed over it. On a failure that file
// goes and the destination stays as it was. A link at `destination` is replaced, not followed.
// The errno of the failure.
std::expected<void, int> replace_file(const std::filesystem::path& destination, std::string_view bytes, mode_t mode);

// Flushes `written` to the disk and renames it to `destination`, which must be missing or an
// empty file (EEXIST otherwise); then flushes the folder, so the new name survives a crash.
std::expected<void, int> move_into_place(const std::filesystem::path& written,
                                         const std::filesystem::path& destination);

}  // namespace qs
