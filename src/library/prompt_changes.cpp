#include "library/prompt_changes.h"

#include "composition/unicode_text.h"
#include "library/block_rows.h"
#include "library/block_save.h"
#include "library/change_steps.h"
#include "library/editor_versions.h"
#include "library/shown_records.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

namespace {

// The next copy order: SQLite's clock in microseconds (millisecond resolution), but always one
// more than the largest stored value, so that it never repeats or goes back. The clock is built
// from strftime because unixepoch('subsec') needs SQLite 3.42.
constexpr std::string_view kNextCopyOrder =
    "MAX(CAST(strftime('%s','now') AS INTEGER)*1000000+CAST(substr(strftime('%f','now'),4) AS INTEGER)*1000,"
    "COALESCE((SELECT MAX(last_copied_at) FROM prompts),0)+1)";

// The statement that sets a copy order: `before`, the next copy order, `after`.
std::string with_next_copy_order(std::string_view before, std::string_view after) {
  return std::string(before).append(kNextCopyOrder).append(after);
}

// The prompt's tags are replaced by those named; names that find no tag become new tags.
LibResult<void> save_prompt_tags(Connection& connection, std::int64_t prompt_id,
                                 std::span<const std::string> tag_names) {
  QS_TRY(connection.run("DELETE FROM prompt_tags WHERE prompt_id=?1", prompt_id));
  std::vector<std::int64_t> tag_ids;
  std::vector<std::string> new_names;
  for (const std::string& entry : tag_names) {
    const std::string_view name = QS_TRY(trimmed_name(entry));
    if (std::any_of(new_names.begin(), new_names.end(),
                    [&](const std::string& known) { return equal_ignoring_ascii_case(known, name); })) {
      continue;
    }
    const std::optional<std::int64_t> found = QS_TRY(find_tag_id(connection, name));
    if (!found) {
      new_names.emplace_back(name);
    } else if (std::find(tag_ids.begin(), tag_ids.end(), *found) == tag_ids.end()) {
      tag_ids.push_back(*found);
    }
  }
  for (const std::int64_t tag_id : tag_ids) {
    QS_TRY(connection.run("INSERT INTO prompt_tags(prompt_id,tag_id) VALUES (?1,?2)", prompt_id, tag_id));
  }
  // Tags this prompt alone carried are gone before the limit is counted.
  QS_TRY(delete_orphan_tags(connection));
  const std::int64_t count = QS_TRY(count_tags(connection));
  if (count + static_cast<std::int64_t>(new_names.size()) > kMaxTags)
    return invalid("A library can have up to 20 tags.");
  for (const std::string& name : new_names) {
    QS_TRY(connection.run("INSERT INTO tags(name) VALUES (?1)", name));
    QS_TRY(connection.run("INSERT INTO prompt_tags(prompt_id,tag_id) VALUES (?1,?2)", prompt_id,
                          connection.last_insert_rowid()));
  }
  return {};
}

// The bank and the type are looked up, so that one deleted since the editor showed it is named,
// not reported by its foreign key.
LibResult<void> check_prompt_references(Connection& connection, const change::SavePrompt& change) {
  if (QS_TRY(connection.query_int64("SELECT EXISTS(SELECT 1 FROM banks WHERE id=?1)", change.bank_id)) == 0)
    return invalid("The bank of this prompt no longer exists. Choose another bank.");
  if (change.prompt_type_id && QS_TRY(connection.query_int64("SELECT EXISTS(SELECT 1 FROM prompt_types WHERE id=?1)",
                                                             *change.prompt_type_id)) == 0)
    return invalid("The prompt type of this prompt no longer exists. Choose another type.");
  return {};
}

}  // namespace

LibResult<ChangeOutcome> apply_arm(Connection& connection, const change::SavePrompt& change,
                                   FollowSelection follow_selection) {
  change::SavePrompt save = change;
  if (save.opened) {
    const std::vector<OwnedBlock> stored = QS_TRY(read_shared_and_own_blocks(connection, save.id));
    Merged<change::SavePrompt> merged = QS_TRY(merge_prompt_save(connection, std::move(save), stored));
    if (auto* conflict = std::get_if<SaveConflict>(&merged)) return ChangeOutcome{std::nullopt, std::move(*conflict)};
    save = std::get<change::SavePrompt>(std::move(merged));
  }
  const std::string name(trim(save.name));
  if (is_blank(save.text)) return invalid("Enter some prompt text before saving.");
  QS_TRY(check_prompt_references(connection, save));
  const std::int64_t flagged = save.flagged ? 1 : 0;
  std::int64_t prompt_id = 0;
  if (save.id) {
    QS_TRY(
        connection.run("UPDATE prompts SET bank_id=?1,name=?2,text=?3,prompt_type_id=?4,flagged=?5,"
                       "updated_at=strftime('%Y-%m-%dT%H:%M:%fZ','now') WHERE id=?6",
                       save.bank_id, name, save.text, save.prompt_type_id, flagged, *save.id));
    QS_TRY(require_one_changed_row(connection));
    prompt_id = *save.id;
  } else {
    QS_TRY(connection.run(
        with_next_copy_order(
            "INSERT INTO prompts(bank_id,name,text,prompt_type_id,flagged,last_copied_at) VALUES (?1,?2,?3,?4,?5,",
            ")"),
        save.bank_id, name, save.text, save.prompt_type_id, flagged));
    prompt_id = connection.last_insert_rowid();
  }
  QS_TRY(save_prompt_blocks(connection, prompt_id, save.text, save.blocks));
  QS_TRY(save_prompt_tags(connection, prompt_id, save.tag_names));
  if (follow_selection == FollowSelection::Yes) {
    QS_TRY(follow_type_selection(connection, save.prompt_type_id));
    QS_TRY(follow_bank_selection(connection, save.bank_id));
  }
  return ChangeOutcome{prompt_id, std::nullopt};
}

LibResult<void> apply_arm(Connection& connection, const change::RecordCopy& change, FollowSelection) {
  QS_TRY(require_prompt(connection, change.id, change.created_at));
  QS_TRY(connection.run(
      with_next_copy_order("UPDATE prompts SET last_copied_at=", ",copy_count=copy_count+1 WHERE id=?1"), change.id));
  return require_one_changed_row(connection);
}

}  // namespace qs
