#include "library/apply_change.h"

#include "library/bank_tag_type_changes.h"
#include "library/bulk_prompt_changes.h"
#include "library/preference_changes.h"
#include "library/prompt_changes.h"
#include "library/shared_block_changes.h"
#include "library/snapshot_read.h"

#include <type_traits>
#include <utility>

namespace qs {

namespace {

using PromptIdResult = LibResult<std::optional<std::int64_t>>;

// Lifts an arm that answers nothing to the common answer: no prompt id.
PromptIdResult no_prompt_id(LibResult<void> result) {
  if (!result) return std::unexpected(std::move(result).error());
  return std::optional<std::int64_t>();
}

// Runs the arm of the change's kind. Its statements are finished when it returns.
PromptIdResult run_arm(Connection& connection, const Change& change, FollowSelection follow_selection) {
  return std::visit(
      [&](const auto& c) -> PromptIdResult {
        using Kind = std::decay_t<decltype(c)>;
        // Only these four kinds read follow_selection.
        if constexpr (std::is_same_v<Kind, change::CreateBank>) {
          return no_prompt_id(apply_create_bank(connection, c, follow_selection));
        } else if constexpr (std::is_same_v<Kind, change::SavePrompt>) {
          return std::optional<std::int64_t>(QS_TRY(apply_save_prompt(connection, c, follow_selection)));
        } else if constexpr (std::is_same_v<Kind, change::MovePrompts>) {
          return no_prompt_id(apply_move_prompts(connection, c, follow_selection));
        } else if constexpr (std::is_same_v<Kind, change::SetPromptsType>) {
          return no_prompt_id(apply_set_prompts_type(connection, c, follow_selection));
        } else if constexpr (std::is_same_v<Kind, change::RenameBank>) {
          return no_prompt_id(apply_rename_bank(connection, c));
        } else if constexpr (std::is_same_v<Kind, change::DeleteBank>) {
          return no_prompt_id(apply_delete_bank(connection, c));
        } else if constexpr (std::is_same_v<Kind, change::RenameTag>) {
          return no_prompt_id(apply_rename_tag(connection, c));
        } else if constexpr (std::is_same_v<Kind, change::DeleteTag>) {
          return no_prompt_id(apply_delete_tag(connection, c));
        } else if constexpr (std::is_same_v<Kind, change::SelectBank>) {
          return no_prompt_id(apply_select_bank(connection, c));
        } else if constexpr (std::is_same_v<Kind, change::SelectPromptTypes>) {
          return no_prompt_id(apply_select_prompt_types(connection, c));
        } else if constexpr (std::is_same_v<Kind, change::CreatePromptType>) {
          return no_prompt_id(apply_create_prompt_type(connection, c));
        } else if constexpr (std::is_same_v<Kind, change::UpdatePromptType>) {
          return no_prompt_id(apply_update_prompt_type(connection, c));
        } else if constexpr (std::is_same_v<Kind, change::SetTheme>) {
          return no_prompt_id(apply_set_theme(connection, c));
        } else if constexpr (std::is_same_v<Kind, change::SetInterfaceScale>) {
          return no_prompt_id(apply_set_interface_scale(connection, c));
        } else if constexpr (std::is_same_v<Kind, change::SetViewMode>) {
          return no_prompt_id(apply_set_view_mode(connection, c));
        } else if constexpr (std::is_same_v<Kind, change::SetArrangement>) {
          return no_prompt_id(apply_set_arrangement(connection, c));
        } else if constexpr (std::is_same_v<Kind, change::SetShowVariations>) {
          return no_prompt_id(apply_set_show_variations(connection, c));
        } else if constexpr (std::is_same_v<Kind, change::SetChoice>) {
          return no_prompt_id(apply_set_choice(connection, c));
        } else if constexpr (std::is_same_v<Kind, change::SaveSharedBlock>) {
          return no_prompt_id(apply_save_shared_block(connection, c));
        } else if constexpr (std::is_same_v<Kind, change::DeleteSharedBlock>) {
          return no_prompt_id(apply_delete_shared_block(connection, c));
        } else if constexpr (std::is_same_v<Kind, change::SetGroupCollapsed>) {
          return no_prompt_id(apply_set_group_collapsed(connection, c));
        } else if constexpr (std::is_same_v<Kind, change::SetPromptExpanded>) {
          return no_prompt_id(apply_set_prompt_expanded(connection, c));
        } else if constexpr (std::is_same_v<Kind, change::RecordCopy>) {
          return no_prompt_id(apply_record_copy(connection, c));
        } else if constexpr (std::is_same_v<Kind, change::DeletePrompts>) {
          return no_prompt_id(apply_delete_prompts(connection, c));
        } else if constexpr (std::is_same_v<Kind, change::TagPrompts>) {
          return no_prompt_id(apply_tag_prompts(connection, c));
        } else {
          static_assert(std::is_same_v<Kind, change::UntagPrompts>, "every kind has an arm");
          return no_prompt_id(apply_untag_prompts(connection, c));
        }
      },
      change);
}

}  // namespace

LibResult<ChangeResult> apply_change(Connection& connection, Change change, FollowSelection follow_selection) {
  // The guard rolls back on every way out that does not pass a successful commit.
  Transaction transaction = QS_TRY(Transaction::begin(connection, Transaction::Kind::Immediate));
  const std::optional<std::int64_t> prompt_id = QS_TRY(run_arm(connection, change, follow_selection));
  LibrarySnapshot library = QS_TRY(read_library(connection, PromptFilter::StoredSelection));
  QS_TRY(transaction.commit());
  return ChangeResult{std::move(library), prompt_id};
}

}  // namespace qs
