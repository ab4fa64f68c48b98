#include "library/bulk_prompt_changes.h"

#include "library/change_steps.h"
#include "library/shown_records.h"

#include <string_view>

namespace qs {

namespace {

// Runs one prepared statement for each prompt in turn; `run` runs it with the prompt's arguments
// and `after` runs for each prompt whose statement changed a row.
template <typename Run, typename After>
LibResult<void> for_each_prompt(Connection& connection, std::string_view sql, const std::vector<std::int64_t>& ids,
                                Run run, After after) {
  Statement statement = QS_TRY(connection.prepare(sql));
  for (const std::int64_t id : ids) {
    QS_TRY(run(statement, id));
    if (connection.changes() == 1) QS_TRY(after(id));
  }
  return {};
}

LibResult<void> nothing_after(std::int64_t) { return {}; }

// A link really added or removed counts as an edit of the prompt.
auto touching(Connection& connection) {
  return [&connection](std::int64_t id) { return touch_prompt(connection, id); };
}

}  // namespace

LibResult<std::vector<std::int64_t>> check_prompt_selection(Connection& connection, std::vector<std::int64_t> ids,
                                                            const change::ShownCreation& created_at) {
  if (created_at && created_at->size() != ids.size())
    return invalid("Each selected prompt needs the time it was made.");
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const std::optional<std::string> made = created_at ? std::optional((*created_at)[i]) : std::nullopt;
    if (!QS_TRY(holds_prompt(connection, ids[i], made)))
      return invalid("A selected prompt no longer exists. Reload the library.");
  }
  ids = sorted_distinct_ids(std::move(ids));
  if (ids.empty()) return invalid("Select at least one prompt.");
  return ids;
}

LibResult<void> apply_arm(Connection& connection, const change::DeletePrompts& change, FollowSelection) {
  const std::vector<std::int64_t> ids = QS_TRY(check_prompt_selection(connection, change.ids, change.created_at));
  QS_TRY(for_each_prompt(
      connection, "DELETE FROM prompts WHERE id=?1", ids,
      [](Statement& statement, std::int64_t id) { return statement.run_with(id); }, nothing_after));
  return delete_orphan_tags(connection);
}

LibResult<void> apply_arm(Connection& connection, const change::MovePrompts& change, FollowSelection follow_selection) {
  const std::vector<std::int64_t> ids = QS_TRY(check_prompt_selection(connection, change.ids, change.created_at));
  QS_TRY(require_shown_name(connection, NamedTable::Banks, change.bank_id, change.bank_name));
  // Without a shown name the bank is not looked up: its foreign key refuses an id of no bank.
  QS_TRY(for_each_prompt(
      connection, "UPDATE prompts SET bank_id=?1,updated_at=strftime('%Y-%m-%dT%H:%M:%fZ','now') WHERE id=?2", ids,
      [&](Statement& statement, std::int64_t id) { return statement.run_with(change.bank_id, id); }, nothing_after));
  if (follow_selection == FollowSelection::Yes) QS_TRY(follow_bank_selection(connection, change.bank_id));
  return {};
}

LibResult<void> apply_arm(Connection& connection, const change::SetPromptsType& change,
                          FollowSelection follow_selection) {
  const std::vector<std::int64_t> ids = QS_TRY(check_prompt_selection(connection, change.ids, change.created_at));
  QS_TRY(for_each_prompt(
      connection, "UPDATE prompts SET prompt_type_id=?1,updated_at=strftime('%Y-%m-%dT%H:%M:%fZ','now') WHERE id=?2",
      ids, [&](Statement& statement, std::int64_t id) { return statement.run_with(change.prompt_type_id, id); },
      nothing_after));
  if (follow_selection == FollowSelection::Yes) QS_TRY(follow_type_selection(connection, change.prompt_type_id));
  return {};
}

LibResult<void> apply_arm(Connection& connection, const change::TagPrompts& change, FollowSelection) {
  const std::vector<std::int64_t> ids = QS_TRY(check_prompt_selection(connection, change.ids, change.created_at));
  const std::string_view name = QS_TRY(trimmed_name(change.tag_name));
  std::optional<std::int64_t> tag_id = QS_TRY(find_tag_id(connection, name));
  if (!tag_id) {
    if (QS_TRY(count_tags(connection)) >= kMaxTags) return invalid("A library can have up to 20 tags.");
    QS_TRY(connection.run("INSERT INTO tags(name) VALUES (?1)", name));
    tag_id = connection.last_insert_rowid();
  }
  return for_each_prompt(
      connection, "INSERT OR IGNORE INTO prompt_tags(prompt_id,tag_id) VALUES (?1,?2)", ids,
      [&](Statement& statement, std::int64_t id) { return statement.run_with(id, *tag_id); }, touching(connection));
}

LibResult<void> apply_arm(Connection& connection, const change::UntagPrompts& change, FollowSelection) {
  const std::vector<std::int64_t> ids = QS_TRY(check_prompt_selection(connection, change.ids, change.created_at));
  QS_TRY(require_shown_name(connection, NamedTable::Tags, change.tag_id, change.tag_name));
  QS_TRY(for_each_prompt(
      connection, "DELETE FROM prompt_tags WHERE prompt_id=?1 AND tag_id=?2", ids,
      [&](Statement& statement, std::int64_t id) { return statement.run_with(id, change.tag_id); },
      touching(connection)));
  return delete_orphan_tags(connection);
}

}  // namespace qs
