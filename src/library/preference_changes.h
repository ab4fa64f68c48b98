// Changes to the stored preferences, the selection and the page's side lists.
#pragma once

#include "library/change.h"
#include "library/library_error.h"
#include "library/sqlite.h"

namespace qs {

LibResult<void> apply_arm(Connection& connection, const change::SelectBank& change, FollowSelection);
LibResult<void> apply_arm(Connection& connection, const change::SelectPromptTypes& change, FollowSelection);
LibResult<void> apply_arm(Connection& connection, const change::SetTheme& change, FollowSelection);
LibResult<void> apply_arm(Connection& connection, const change::SetInterfaceScale& change, FollowSelection);
LibResult<void> apply_arm(Connection& connection, const change::SetViewMode& change, FollowSelection);
LibResult<void> apply_arm(Connection& connection, const change::SetArrangement& change, FollowSelection);
LibResult<void> apply_arm(Connection& connection, const change::SetShowVariations& change, FollowSelection);
LibResult<void> apply_arm(Connection& connection, const change::SetGroupCollapsed& change, FollowSelection);
LibResult<void> apply_arm(Connection& connection, const change::SetPromptExpanded& change, FollowSelection);

}  // namespace qs
