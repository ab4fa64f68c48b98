// Saving a prompt and recording a copy.
#pragma once

#include "library/change.h"
#include "library/library_error.h"
#include "library/sqlite.h"

#include <cstdint>

namespace qs {

// Answers the saved prompt's id; an editor's save whose fields both sides changed stores nothing
// and answers the conflict.
LibResult<ChangeOutcome> apply_arm(Connection& connection, const change::SavePrompt& change,
                                   FollowSelection follow_selection);
LibResult<void> apply_arm(Connection& connection, const change::RecordCopy& change, FollowSelection);

}  // namespace qs
