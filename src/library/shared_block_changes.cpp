#include "library/shared_block_changes.h"

#include "composition/block_keys.h"
#include "composition/unicode_text.h"
#include "library/block_rows.h"
#include "library/block_save.h"
#include "library/change_steps.h"
#include "library/editor_versions.h"
#include "library/records.h"
#include "library/shared_block_users.h"
#include "library/shown_records.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace qs {

namespace {

LibResult<std::optional<std::string>> shared_block_key(Connection& connection, std::int64_t block_id) {
  return connection.query_optional_text("SELECT key FROM blocks WHERE id=?1 AND prompt_id IS NULL", block_id);
}

LibResult<std::optional<std::string>> read_prompt_text(Connection& connection, std::int64_t prompt_id) {
  return connection.query_optional_text("SELECT text FROM prompts WHERE id=?1", prompt_id);
}

// SQLite's lower and trim decide here (ASCII letters, spaces), as in the unique index of blocks.
LibResult<bool> prompt_has_own_block(Connection& connection, std::int64_t prompt_id, std::string_view key) {
  return QS_TRY(connection.query_int64(
             "SELECT EXISTS(SELECT 1 FROM blocks WHERE prompt_id=?1 AND lower(trim(key))=lower(trim(?2)))", prompt_id,
             key)) != 0;
}

// Every marker of the old key, in every prompt that uses the block, becomes the new key. Refused
// whole when one of those prompts has an own block of the new key.
LibResult<void> rename_shared_block_markers(Connection& connection, std::string_view old_key,
                                            std::string_view new_key) {
  const std::vector<BlockUsage> users = QS_TRY(find_shared_block_users(connection, old_key));
  for (const BlockUsage& user : users) {
    if (QS_TRY(prompt_has_own_block(connection, user.prompt_id, new_key))) {
      return invalid("A prompt using this block has its own block with the new name.");
    }
  }
  for (const BlockUsage& user : users) {
    const std::optional<std::string> text = QS_TRY(read_prompt_text(connection, user.prompt_id));
    if (!text) return no_rows_error();
    QS_TRY(connection.run("UPDATE prompts SET text=?1,updated_at=strftime('%Y-%m-%dT%H:%M:%fZ','now') WHERE id=?2",
                          rewrite_marker_key(*text, old_key, new_key), user.prompt_id));
  }
  return {};
}

}  // namespace

LibResult<ChangeOutcome> apply_arm(Connection& connection, const change::SaveSharedBlock& change, FollowSelection) {
  // Only shared blocks take part: an id that names an own block is gone, as one that names nothing.
  const std::vector<OwnedBlock> stored =
      QS_TRY(read_blocks(connection, [](std::optional<std::int64_t> owner) { return !owner; }));
  Block block = change.block;
  if (change.opened) {
    Merged<Block> merged = QS_TRY(merge_block_save(std::move(block), *change.opened, stored));
    if (auto* conflict = std::get_if<SaveConflict>(&merged)) return ChangeOutcome{std::nullopt, std::move(*conflict)};
    block = std::get<Block>(std::move(merged));
  }
  QS_TRY(check_block_content(block));
  const std::string key(trim(block.key));
  for (const OwnedBlock& s : stored) {
    if (s.block.id != block.id && block_keys_equal(s.block.key, key)) {
      return invalid("A shared block already has that name.");
    }
  }
  const std::string_view mode = block_mode_text(block.mode);
  std::int64_t block_id = 0;
  if (!block.id) {
    QS_TRY(connection.run("INSERT INTO blocks(prompt_id,key,mode) VALUES (NULL,?1,?2)", key, mode));
    block_id = connection.last_insert_rowid();
  } else {
    const auto found =
        std::find_if(stored.begin(), stored.end(), [&](const OwnedBlock& s) { return s.block.id == block.id; });
    if (found == stored.end()) return invalid(std::string(kItemGone));
    block_id = *block.id;
    // A change of letter case or surrounding white space is no rename: the markers stay as written.
    if (!block_keys_equal(found->block.key, key))
      QS_TRY(rename_shared_block_markers(connection, found->block.key, key));
    QS_TRY(connection.run("UPDATE blocks SET key=?1,mode=?2 WHERE id=?3", key, mode, block_id));
  }
  QS_TRY(save_block_options(connection, block_id, block.mode, block.options));
  return ChangeOutcome{};
}

LibResult<void> apply_arm(Connection& connection, const change::DeleteSharedBlock& change, FollowSelection) {
  const std::optional<std::string> key = QS_TRY(shared_block_key(connection, change.id));
  if (!key) return invalid(std::string(kItemGone));
  if (!QS_TRY(find_shared_block_users(connection, *key)).empty()) {
    return invalid("Prompts still use this shared block. Remove its marker from them first.");
  }
  // Its options and every prompt's choices of them go with it.
  return connection.run("DELETE FROM blocks WHERE id=?1", change.id);
}

LibResult<void> apply_arm(Connection& connection, const change::SetChoice& change, FollowSelection) {
  struct OptionBlock {
    std::int64_t id = 0;
    std::optional<std::int64_t> prompt_id;
    std::string key;
    BlockMode mode = BlockMode::One;
    std::string option_text;  // as the snapshot shows it
  };
  std::optional<OptionBlock> owner;
  {
    Statement statement =
        QS_TRY(connection.prepare("SELECT b.id,b.prompt_id,b.key,b.mode,o.text FROM block_options o JOIN blocks b ON "
                                  "b.id=o.block_id WHERE o.id=?1"));
    QS_TRY(statement.bind_all(change.option_id));
    if (QS_TRY(statement.step())) {
      owner = OptionBlock{QS_TRY(statement.int64(0)), QS_TRY(statement.optional_int64(1)), QS_TRY(statement.text(2)),
                          parse_block_mode(QS_TRY(statement.text(3))).value_or(BlockMode::One),
                          to_valid_utf8(QS_TRY(statement.text_view(4)))};
    }
  }
  // SQLite gives a deleted option's id to the next one made: one of another text is another option.
  if (owner && change.option_text && *change.option_text != owner->option_text) owner.reset();
  const std::optional<std::string> text = QS_TRY(read_prompt_text(connection, change.id));
  if (!owner || !text || !QS_TRY(holds_prompt(connection, change.id, change.created_at)))
    return invalid(std::string(kItemGone));

  const std::vector<std::string> keys = marker_keys(*text);
  bool uses =
      std::any_of(keys.begin(), keys.end(), [&](const std::string& k) { return block_keys_equal(k, owner->key); });
  if (uses) {
    uses = owner->prompt_id ? *owner->prompt_id == change.id
                            : !QS_TRY(prompt_has_own_block(connection, change.id, owner->key));
  }
  if (!uses) return invalid("This prompt does not use that block.");
  if (owner->mode == BlockMode::Fixed) return invalid("A fixed block has nothing to choose.");

  if (!change.chosen) {
    return connection.run("DELETE FROM block_choices WHERE prompt_id=?1 AND option_id=?2", change.id, change.option_id);
  }
  if (owner->mode == BlockMode::One) {
    // Only this prompt's other choice of the block goes.
    QS_TRY(
        connection.run("DELETE FROM block_choices WHERE prompt_id=?1 AND option_id IN (SELECT id FROM block_options "
                       "WHERE block_id=?2)",
                       change.id, owner->id));
  }
  return connection.run("INSERT OR IGNORE INTO block_choices(prompt_id,option_id) VALUES (?1,?2)", change.id,
                        change.option_id);
}

}  // namespace qs
