// The single entry through which the library is edited: one change in one write transaction.
#pragma once

#include "library/change.h"
#include "library/library_error.h"
#include "library/records.h"
#include "library/sqlite.h"

#include <functional>

namespace qs {

// What a caller runs inside the change's write transaction: `before_writing` once the write lock
// is held and before anything is written (an error ends the change unapplied, with that error),
// and `before_commit` once the change and its answer are read.
struct ChangeFrameSteps {
  std::function<LibResult<void>()> before_writing;
  std::function<void()> before_commit;
};

LibResult<ChangeResult> apply_change(Connection& connection, Change change, FollowSelection follow_selection,
                                     const ChangeFrameSteps& steps = {});

// The change alone, inside a write transaction that the caller holds, without the snapshot that
// apply_change answers: for a caller that reads what it needs afterwards. Answers the saved
// prompt's id (savePrompt alone has one).
LibResult<std::optional<std::int64_t>> run_change(Connection& connection, const Change& change,
                                                  FollowSelection follow_selection);

}  // namespace qs
