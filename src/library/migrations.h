// The migration chain that brings an older library file to the current schema. It runs inside the
// opening's write transaction and never commits or rolls back itself.
#pragma once

#include "library/library_error.h"
#include "library/sqlite.h"

#include <cstdint>

namespace qs {

// The schema version that the file is at: its user_version, 0 for a new file.
LibResult<std::int64_t> read_user_version(Connection& connection);

// The start versions the chain accepts: 1 to 8, 13, 17 to 19 and 25 to 27.
bool is_migratable_version(std::int64_t version);

// Runs the chain from `version` (one that is_migratable_version accepts) up to version 28.
LibResult<void> run_migration_chain(Connection& connection, std::int64_t version);

}  // namespace qs
