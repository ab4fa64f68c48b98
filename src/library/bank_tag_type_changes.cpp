#include "library/bank_tag_type_changes.h"

#include "library/change_steps.h"
#include "library/list_orders.h"
#include "library/shown_records.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace qs {

namespace {

constexpr std::array<std::string_view, 20> kPromptTypeIcons{
    "file-text",   "code-2",         "video",     "image",     "chef-hat", "book-open", "pen-line",
    "briefcase",   "graduation-cap", "lightbulb", "palette",   "camera",   "music",     "gamepad-2",
    "heart-pulse", "dumbbell",       "plane",     "megaphone", "wrench",   "sparkles"};

// True when a tag other than `id` has the name under NOCASE.
LibResult<bool> tag_name_taken(Connection& connection, std::string_view trimmed_name, std::int64_t id) {
  return QS_TRY(connection.query_int64("SELECT EXISTS(SELECT 1 FROM tags WHERE name=?1 COLLATE NOCASE AND id<>?2)",
                                       trimmed_name, id)) != 0;
}

LibResult<std::int64_t> count_prompt_types(Connection& connection) {
  return connection.query_int64("SELECT COUNT(*) FROM prompt_types");
}

// Answers the trimmed name, or the sentence for an empty or taken name.
LibResult<std::string> check_prompt_type_name(Connection& connection, std::string_view name,
                                              std::optional<std::int64_t> except_id) {
  const std::string_view trimmed = QS_TRY(trimmed_name(name));
  const bool taken = QS_TRY(connection.query_int64(
                         "SELECT EXISTS(SELECT 1 FROM prompt_types WHERE name=?1 COLLATE NOCASE AND (?2 IS NULL OR "
                         "id<>?2))",
                         trimmed, except_id)) != 0;
  if (taken) return invalid("A prompt type with that name already exists.");
  return std::string(trimmed);
}

}  // namespace

LibResult<void> apply_arm(Connection& connection, const change::CreateBank& change, FollowSelection follow_selection) {
  const std::string_view name = QS_TRY(trimmed_name(change.name));
  // A duplicate name is left to the column's unique rule.
  QS_TRY(connection.run("INSERT INTO banks(name) VALUES (?1)", name));
  if (follow_selection == FollowSelection::Yes) QS_TRY(select_bank(connection, connection.last_insert_rowid()));
  return {};
}

LibResult<void> apply_arm(Connection& connection, const change::RenameBank& change, FollowSelection) {
  QS_TRY(require_shown_name(connection, NamedTable::Banks, change.id, change.shown_name));
  const std::string_view name = QS_TRY(trimmed_name(change.name));
  QS_TRY(connection.run("UPDATE banks SET name=?1, updated_at=strftime('%Y-%m-%dT%H:%M:%fZ','now') WHERE id=?2", name,
                        change.id));
  return require_one_changed_row(connection);
}

LibResult<void> apply_arm(Connection& connection, const change::DeleteBank& change, FollowSelection) {
  QS_TRY(require_shown_name(connection, NamedTable::Banks, change.id, change.shown_name));
  QS_TRY(require_shown_reach(connection, NamedTable::Banks, change.id, change.prompt_count, change.prompt_ids,
                             change.created_at));
  // Neither the selection nor the prompts cascade with the bank, so both go first.
  // The first other bank in the banks' order becomes the selection.
  QS_TRY(connection.run("UPDATE preferences SET bank_id=(SELECT b.id FROM banks b WHERE b.id<>?1 ORDER BY " +
                            std::string(list_order::kBanks) + " LIMIT 1) WHERE bank_id=?1",
                        change.id));
  QS_TRY(connection.run("DELETE FROM prompts WHERE bank_id=?1", change.id));
  QS_TRY(connection.run("DELETE FROM banks WHERE id=?1", change.id));
  QS_TRY(require_one_changed_row(connection));
  return delete_orphan_tags(connection);
}

LibResult<void> apply_arm(Connection& connection, const change::RenameTag& change, FollowSelection) {
  QS_TRY(require_shown_name(connection, NamedTable::Tags, change.id, change.shown_name));
  const std::string_view name = QS_TRY(trimmed_name(change.name));
  if (QS_TRY(tag_name_taken(connection, name, change.id))) return invalid("A tag with that name already exists.");
  QS_TRY(connection.run("UPDATE tags SET name=?1 WHERE id=?2", name, change.id));
  return require_one_changed_row(connection);
}

LibResult<void> apply_arm(Connection& connection, const change::DeleteTag& change, FollowSelection) {
  QS_TRY(require_shown_name(connection, NamedTable::Tags, change.id, change.shown_name));
  QS_TRY(require_shown_reach(connection, NamedTable::Tags, change.id, change.prompt_count, change.prompt_ids,
                             change.created_at));
  QS_TRY(connection.run("DELETE FROM tags WHERE id=?1", change.id));
  return require_one_changed_row(connection);
}

LibResult<void> apply_arm(Connection& connection, const change::CreatePromptType& change, FollowSelection) {
  const std::int64_t count = QS_TRY(count_prompt_types(connection));
  if (count >= kMaxPromptTypes) return invalid("You can create up to 10 prompt types.");
  const std::string name = QS_TRY(check_prompt_type_name(connection, change.name, std::nullopt));
  const std::string_view icon = QS_TRY(check_prompt_type_icon(change.icon));
  // No type is ever deleted, so the count is the next free position.
  return connection.run("INSERT INTO prompt_types(name,icon,position) VALUES (?1,?2,?3)", name, icon, count);
}

LibResult<void> apply_arm(Connection& connection, const change::UpdatePromptType& change, FollowSelection) {
  const std::string name = QS_TRY(check_prompt_type_name(connection, change.name, change.id));
  const std::string_view icon = QS_TRY(check_prompt_type_icon(change.icon));
  QS_TRY(connection.run("UPDATE prompt_types SET name=?1,icon=?2 WHERE id=?3", name, icon, change.id));
  return require_one_changed_row(connection);
}

LibResult<std::string_view> check_prompt_type_icon(std::string_view icon) {
  if (std::ranges::find(kPromptTypeIcons, icon) == kPromptTypeIcons.end()) {
    return invalid("Choose an icon from the prompt type picker.");
  }
  return icon;
}

}  // namespace qs
