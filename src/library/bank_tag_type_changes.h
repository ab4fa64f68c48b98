// Changes to banks, tags and prompt types.
#pragma once

#include "library/change.h"
#include "library/library_error.h"
#include "library/sqlite.h"

#include <string_view>

namespace qs {

LibResult<void> apply_create_bank(Connection& connection, const change::CreateBank& change, FollowSelection follow_selection);
LibResult<void> apply_rename_bank(Connection& connection, const change::RenameBank& change);
// The selection moves off the bank and its prompts go with it, in both modes.
LibResult<void> apply_delete_bank(Connection& connection, const change::DeleteBank& change);
LibResult<void> apply_rename_tag(Connection& connection, const change::RenameTag& change);
LibResult<void> apply_delete_tag(Connection& connection, const change::DeleteTag& change);
LibResult<void> apply_create_prompt_type(Connection& connection, const change::CreatePromptType& change);
LibResult<void> apply_update_prompt_type(Connection& connection, const change::UpdatePromptType& change);

// Answers the icon when it is one of the picker's names exactly.
LibResult<std::string_view> check_prompt_type_icon(std::string_view icon);

}  // namespace qs
