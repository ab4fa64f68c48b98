// Changes that act on a list of prompts at once: all of them change, or none.
#pragma once

#include "library/change.h"
#include "library/library_error.h"
#include "library/sqlite.h"

#include <cstdint>
#include <vector>

namespace qs {

LibResult<void> apply_arm(Connection& connection, const change::DeletePrompts& change, FollowSelection);
LibResult<void> apply_arm(Connection& connection, const change::MovePrompts& change, FollowSelection follow_selection);
LibResult<void> apply_arm(Connection& connection, const change::SetPromptsType& change,
                          FollowSelection follow_selection);
LibResult<void> apply_arm(Connection& connection, const change::TagPrompts& change, FollowSelection);
LibResult<void> apply_arm(Connection& connection, const change::UntagPrompts& change, FollowSelection);

// The ids ascending without repeats, once every one of them names a prompt: with the times the
// page sent, the prompt made at each.
LibResult<std::vector<std::int64_t>> check_prompt_selection(Connection& connection, std::vector<std::int64_t> ids,
                                                            const change::ShownCreation& created_at = std::nullopt);

}  // namespace qs
