// Shared blocks and the choices of options.
#pragma once

#include "library/change.h"
#include "library/library_error.h"
#include "library/sqlite.h"

namespace qs {

LibResult<void> apply_set_choice(Connection& connection, const change::SetChoice& change);
LibResult<void> apply_save_shared_block(Connection& connection, const change::SaveSharedBlock& change);
LibResult<void> apply_delete_shared_block(Connection& connection, const change::DeleteSharedBlock& change);

}  // namespace qs
