// Shared blocks and the choices of options.
#pragma once

#include "library/change.h"
#include "library/library_error.h"
#include "library/sqlite.h"

namespace qs {

LibResult<void> apply_arm(Connection& connection, const change::SetChoice& change, FollowSelection);
// An editor's save whose fields both sides changed stores nothing and answers the conflict.
LibResult<ChangeOutcome> apply_arm(Connection& connection, const change::SaveSharedBlock& change, FollowSelection);
LibResult<void> apply_arm(Connection& connection, const change::DeleteSharedBlock& change, FollowSelection);

}  // namespace qs
