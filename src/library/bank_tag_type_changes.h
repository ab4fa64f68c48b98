// Changes to banks, tags and prompt types.
#pragma once

#include "library/change.h"
#include "library/library_error.h"
#include "library/sqlite.h"

#include <string_view>

namespace qs {

LibResult<void> apply_arm(Connection& connection, const change::CreateBank& change, FollowSelection follow_selection);
LibResult<void> apply_arm(Connection& connection, const change::RenameBank& change, FollowSelection);
// The selection moves off the bank and its prompts go with it, in both modes.
LibResult<void> apply_arm(Connection& connection, const change::DeleteBank& change, FollowSelection);
LibResult<void> apply_arm(Connection& connection, const change::RenameTag& change, FollowSelection);
LibResult<void> apply_arm(Connection& connection, const change::DeleteTag& change, FollowSelection);
LibResult<void> apply_arm(Connection& connection, const change::CreatePromptType& change, FollowSelection);
LibResult<void> apply_arm(Connection& connection, const change::UpdatePromptType& change, FollowSelection);

// Answers the icon when it is one of the picker's names exactly.
LibResult<std::string_view> check_prompt_type_icon(std::string_view icon);

}  // namespace qs
