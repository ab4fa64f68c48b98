// The single entry through which the library is edited: one change in one write transaction.
#pragma once

#include "library/change.h"
#include "library/library_error.h"
#include "library/records.h"
#include "library/sqlite.h"

namespace qs {

LibResult<ChangeResult> apply_change(Connection& connection, Change change, FollowSelection follow_selection);

}  // namespace qs
