// Opening the library file (creating it, or bringing an older file to the current schema), its
// change counter, and copying it.
#pragma once

#include "library/library_error.h"
#include "library/sqlite.h"

#include <cstdint>
#include <string_view>

namespace qs {

inline constexpr std::int64_t kSchemaVersion = 28;

LibResult<Connection> open_library(std::string_view path);
LibResult<std::int64_t> read_user_version(Connection& connection);
LibResult<std::int64_t> read_data_version(Connection& connection);
LibResult<void> copy_library(std::string_view source, std::string_view destination);

}  // namespace qs
