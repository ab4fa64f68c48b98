// Changes to banks, tags and prompt types.
#pragma once

#include "library/change.h"
#include "library/library_error.h"
#include "library/sqlite.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qs {

LibResult<void> apply_create_bank(Connection& connection, const change::CreateBank& change, bool follow_selection);
LibResult<void> apply_rename_bank(Connection& connection, const change::RenameBank& change);
// The selection moves off the bank and its prompts go with it, in both modes.
LibResult<void> apply_delete_bank(Connection& connection, const change::DeleteBank& change);
LibResult<void> apply_rename_tag(Connection& connection, const change::RenameTag& change);
LibResult<void> apply_delete_tag(Connection& connection, const change::DeleteTag& change);
LibResult<void> apply_create_prompt_type(Connection& connection, const change::CreatePromptType& change);
LibResult<void> apply_update_prompt_type(Connection& connection, const change::UpdatePromptType& change);

// True when a tag other than `id` has the name under NOCASE.
LibResult<bool> tag_name_taken(Connection& connection, std::string_view trimmed_name, std::int64_t id);
LibResult<std::int64_t> count_prompt_types(Connection& connection);
// Answers the trimmed name, or the sentence for an empty or taken name.
LibResult<std::string> check_prompt_type_name(Connection& connection, std::string_view name,
                                              std::optional<std::int64_t> except_id);
// Answers the icon when it is one of the picker's names exactly.
LibResult<std::string_view> check_prompt_type_icon(std::string_view icon);

}  // namespace qs
