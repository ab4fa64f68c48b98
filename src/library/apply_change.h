// The single entry through which the library is edited: one change in one write transaction.
#pragma once

#include "library/change.h"
#include "library/library_error.h"
#include "library/records.h"
#include "library/sqlite.h"

#include <functional>

namespace qs {

// `before_commit` runs inside the change's write transaction once the change and its answer are
// read: a test's step at that point.
LibResult<ChangeResult> apply_change(Connection& connection, Change change, FollowSelection follow_selection,
                                     const std::function<void()>& before_commit = {});

// The change alone, inside a write transaction that the caller holds, without the snapshot that
// apply_change answers: for a caller that reads what it needs afterwards. Answers the saved
// prompt's id, or an editor's save's conflict.
LibResult<ChangeOutcome> run_change(Connection& connection, const Change& change, FollowSelection follow_selection);

}  // namespace qs
