// Opening the library file (creating it, or bringing an older file to the current schema), its
// change counter, and copying it.
#pragma once

#include "library/library_error.h"
#include "library/sqlite.h"

#include <cstdint>
#include <string_view>

namespace qs {

inline constexpr std::int64_t kSchemaVersion = 28;

enum class LibraryCreation { IfMissing, Never };

// Opens the library file, making it (and its folders) first when it is missing and `creation`
// allows it. A folder, a FIFO, a socket or a device at the path is refused untouched, with a
// sentence that names the path; a path that cannot be looked at fails with the system's error.
LibResult<Connection> open_library(std::string_view path, LibraryCreation creation = LibraryCreation::IfMissing);
// True when the opening failed because no file is at the path (and none was to be made).
bool is_missing_library(const LibraryError& error);
LibResult<std::int64_t> read_data_version(Connection& connection);
// Refuses, before anything is written, a change to a file whose name leaves no room for the name
// of the journal that SQLite writes beside it ("-journal" after the name, past the longest name
// its file system allows): SQLite could make no journal, and so change nothing.
LibResult<void> check_journal_room(const Connection& connection);
LibResult<void> copy_library(std::string_view source, std::string_view destination);

}  // namespace qs
