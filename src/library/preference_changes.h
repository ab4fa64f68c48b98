// Changes to the stored preferences, the selection and the page's side lists.
#pragma once

#include "library/change.h"
#include "library/library_error.h"
#include "library/sqlite.h"

namespace qs {

LibResult<void> apply_select_bank(Connection& connection, const change::SelectBank& change);
LibResult<void> apply_select_prompt_types(Connection& connection, const change::SelectPromptTypes& change);
LibResult<void> apply_set_theme(Connection& connection, const change::SetTheme& change);
LibResult<void> apply_set_interface_scale(Connection& connection, const change::SetInterfaceScale& change);
LibResult<void> apply_set_view_mode(Connection& connection, const change::SetViewMode& change);
LibResult<void> apply_set_arrangement(Connection& connection, const change::SetArrangement& change);
LibResult<void> apply_set_show_variations(Connection& connection, const change::SetShowVariations& change);
LibResult<void> apply_set_group_collapsed(Connection& connection, const change::SetGroupCollapsed& change);
LibResult<void> apply_set_prompt_expanded(Connection& connection, const change::SetPromptExpanded& change);

}  // namespace qs
