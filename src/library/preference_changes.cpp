#include "library/preference_changes.h"

#include "library/change_steps.h"
#include "library/records.h"
#include "library/shown_records.h"

#include <vector>

namespace qs {

// No arm here looks an id up: the foreign keys refuse one that names nothing. Only a prompt that the
// page names with its creation time is looked up, to tell it from a later prompt of its id.
LibResult<void> apply_arm(Connection& connection, const change::SelectBank& change, FollowSelection) {
  return select_bank(connection, change.id);
}

LibResult<void> apply_arm(Connection& connection, const change::SelectPromptTypes& change, FollowSelection) {
  const std::vector<std::int64_t> ids = sorted_distinct_ids(change.prompt_type_ids);
  // As many as a library can hold; whether they exist is left to the foreign key.
  if (std::ssize(ids) > kMaxPromptTypes) return invalid("Choose up to 10 prompt types.");
  QS_TRY(connection.run("DELETE FROM preference_prompt_types"));
  Statement insert = QS_TRY(connection.prepare("INSERT INTO preference_prompt_types(prompt_type_id) VALUES (?1)"));
  for (const std::int64_t id : ids) QS_TRY(insert.run_with(id));
  return {};
}

LibResult<void> apply_arm(Connection& connection, const change::SetTheme& change, FollowSelection) {
  return connection.run("UPDATE preferences SET theme=?1 WHERE id=1", theme_text(change.theme));
}

LibResult<void> apply_arm(Connection& connection, const change::SetInterfaceScale& change, FollowSelection) {
  if (!is_allowed_interface_scale(change.scale)) {
    return invalid("Choose an interface size from 80% to 120% in 10% steps.");
  }
  return connection.run("UPDATE preferences SET interface_scale=?1 WHERE id=1", change.scale);
}

LibResult<void> apply_arm(Connection& connection, const change::SetViewMode& change, FollowSelection) {
  return connection.run("UPDATE preferences SET view_mode=?1 WHERE id=1", view_mode_text(change.view_mode));
}

LibResult<void> apply_arm(Connection& connection, const change::SetArrangement& change, FollowSelection) {
  constexpr std::string_view sql = "UPDATE preferences SET group_by=?1,order_by=?2 WHERE id=1";
  const std::string_view order = order_by_text(change.order_by);
  if (change.group_by) return connection.run(sql, group_by_text(*change.group_by), order);
  return connection.run(sql, std::nullopt, order);
}

LibResult<void> apply_arm(Connection& connection, const change::SetShowVariations& change, FollowSelection) {
  return connection.run("UPDATE preferences SET show_variations=?1 WHERE id=1", std::int64_t{change.enabled ? 1 : 0});
}

LibResult<void> apply_arm(Connection& connection, const change::SetGroupCollapsed& change, FollowSelection) {
  // The page's key is stored exactly as sent; only an empty one is refused, in both directions.
  if (change.key.empty()) return invalid("A group needs a key.");
  if (change.collapsed)
    return connection.run("INSERT OR IGNORE INTO collapsed_groups(group_key) VALUES (?1)", change.key);
  return connection.run("DELETE FROM collapsed_groups WHERE group_key=?1", change.key);
}

LibResult<void> apply_arm(Connection& connection, const change::SetPromptExpanded& change, FollowSelection) {
  if (change.created_at) QS_TRY(require_prompt(connection, change.id, change.created_at));
  if (change.expanded)
    return connection.run("INSERT OR IGNORE INTO expanded_prompts(prompt_id) VALUES (?1)", change.id);
  return connection.run("DELETE FROM expanded_prompts WHERE prompt_id=?1", change.id);
}

}  // namespace qs
