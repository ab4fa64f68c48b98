#include "library/block_save.h"

#include "composition/block_keys.h"
#include "composition/unicode_text.h"
#include "library/block_rows.h"
#include "library/change_steps.h"
#include "library/records.h"
#include "library/shared_block_users.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace qs {

namespace {

template <typename Record>
std::vector<std::int64_t> collect_present_ids(std::span<const Record> records) {
  std::vector<std::int64_t> ids;
  for (const Record& record : records) {
    if (record.id) ids.push_back(*record.id);
  }
  return ids;
}

bool contains(const std::vector<std::int64_t>& ids, std::int64_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool any_key_equal(std::span<const std::string> keys, std::string_view key) {
  return std::any_of(keys.begin(), keys.end(), [&](const std::string& k) { return block_keys_equal(k, key); });
}

// The tests each submitted block passes before anything is read or written.
LibResult<void> check_submitted_blocks(std::span<const Block> blocks, std::span<const std::string> marker_keys) {
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const Block& block = blocks[i];
    QS_TRY(check_block_content(block));
    for (std::size_t j = 0; j < i; ++j) {
      if (block_keys_equal(blocks[j].key, block.key)) return invalid("Two blocks have the same name.");
      // Two entries for one stored block would leave one of their markers without it.
      if (block.id && blocks[j].id == block.id) return invalid("The same block is listed twice.");
    }
    if (!any_key_equal(marker_keys, block.key)) {
      return invalid("Every block must appear as {{name}} in the prompt text.");
    }
  }
  return {};
}

// A prompt save does not rewrite other prompts' markers, so a shared block they still name by its
// key keeps it: renaming it with theirs is the shared block editor's.
LibResult<void> require_no_other_users(Connection& connection, std::int64_t prompt_id, std::string_view stored_key) {
  const std::vector<BlockUsage> users = QS_TRY(find_shared_block_users(connection, stored_key));
  if (std::any_of(users.begin(), users.end(), [&](const BlockUsage& user) { return user.prompt_id != prompt_id; })) {
    return invalid(
        "Other prompts use this shared block by its name, so rename it in the shared block editor, which changes "
        "their markers too.");
  }
  return {};
}

}  // namespace

LibResult<void> check_block_content(const Block& block) {
  if (!is_valid_block_key(block.key)) return invalid("Block names need 1 to 40 characters without braces.");
  for (const BlockOption& option : block.options) {
    if (is_blank(option.text)) return invalid("Enter some text for every block option.");
  }
  if (block.mode == BlockMode::Fixed && block.options.size() != 1)
    return invalid("A fixed block has exactly one text.");
  return {};
}

LibResult<void> save_prompt_blocks(Connection& connection, std::int64_t prompt_id, std::string_view text,
                                   std::span<const Block> blocks) {
  const std::vector<std::string> keys = marker_keys(text);
  QS_TRY(check_submitted_blocks(blocks, keys));

  // Read once: the later name checks compare with the blocks as they were before this save. Only
  // the shared blocks and this prompt's own take part in them.
  const std::vector<OwnedBlock> stored = QS_TRY(read_shared_and_own_blocks(connection, prompt_id));
  for (const std::string& key : keys) {
    const bool submitted =
        std::any_of(blocks.begin(), blocks.end(), [&](const Block& b) { return block_keys_equal(b.key, key); });
    const bool shared = std::any_of(stored.begin(), stored.end(), [&](const OwnedBlock& s) {
      return !s.prompt_id && block_keys_equal(s.block.key, key);
    });
    if (!submitted && !shared) return invalid("Every {{name}} in the prompt text needs a block.");
  }

  const std::vector<std::int64_t> submitted_ids = collect_present_ids(blocks);
  for (const OwnedBlock& s : stored) {
    if (s.prompt_id == prompt_id && !contains(submitted_ids, *s.block.id)) {
      QS_TRY(connection.run("DELETE FROM blocks WHERE id=?1", *s.block.id));
    }
  }

  for (const Block& block : blocks) {
    const std::string key(trim(block.key));
    const std::optional<std::int64_t> scope = block.shared ? std::nullopt : std::optional(prompt_id);
    for (const OwnedBlock& s : stored) {
      if (s.block.id == block.id || !block_keys_equal(s.block.key, key)) continue;
      if (!s.prompt_id || (s.prompt_id == prompt_id && !block.shared)) {
        return invalid("A shared block already has that name. Use it, or choose another name.");
      }
    }
    const std::string_view mode = block_mode_text(block.mode);
    std::int64_t block_id = 0;
    if (!block.id) {
      QS_TRY(connection.run("INSERT INTO blocks(prompt_id,key,mode) VALUES (?1,?2,?3)", scope, key, mode));
      block_id = connection.last_insert_rowid();
    } else {
      const auto found =
          std::find_if(stored.begin(), stored.end(), [&](const OwnedBlock& s) { return s.block.id == block.id; });
      const bool mine = found != stored.end() && (found->prompt_id ? *found->prompt_id == prompt_id : block.shared);
      if (!mine) return invalid(std::string(kItemGone));
      if (!found->prompt_id && !block_keys_equal(found->block.key, key)) {
        QS_TRY(require_no_other_users(connection, prompt_id, found->block.key));
      }
      block_id = *block.id;
      QS_TRY(connection.run("UPDATE blocks SET prompt_id=?1,key=?2,mode=?3 WHERE id=?4", scope, key, mode, block_id));
    }
    QS_TRY(save_block_options(connection, block_id, block.mode, block.options));
  }
  return {};
}

LibResult<void> save_block_options(Connection& connection, std::int64_t block_id, BlockMode mode,
                                   std::span<const BlockOption> options) {
  const std::vector<std::int64_t> submitted_ids = collect_present_ids(options);
  std::vector<std::int64_t> stored_ids;
  {
    Statement statement = QS_TRY(connection.prepare("SELECT id FROM block_options WHERE block_id=?1"));
    QS_TRY(statement.bind_all(block_id));
    while (QS_TRY(statement.step())) stored_ids.push_back(QS_TRY(statement.int64(0)));
  }
  for (const std::int64_t id : submitted_ids) {
    if (!contains(stored_ids, id)) return invalid(std::string(kItemGone));
  }
  for (const std::int64_t id : stored_ids) {
    if (!contains(submitted_ids, id)) QS_TRY(connection.run("DELETE FROM block_options WHERE id=?1", id));
  }
  // Clear of the positions 0 to n-1 written below, so that positions stay unique after each statement.
  QS_TRY(connection.run("UPDATE block_options SET position=position+1000000 WHERE block_id=?1", block_id));
  for (std::size_t i = 0; i < options.size(); ++i) {
    const BlockOption& option = options[i];
    const auto position = static_cast<std::int64_t>(i);
    const std::string name(trim(option.name));
    const std::int64_t flagged = option.flagged ? 1 : 0;
    if (option.id) {
      QS_TRY(connection.run("UPDATE block_options SET position=?1,name=?2,text=?3,flagged=?4 WHERE id=?5", position,
                            name, option.text, flagged, *option.id));
    } else {
      QS_TRY(connection.run("INSERT INTO block_options(block_id,position,name,text,flagged) VALUES (?1,?2,?3,?4,?5)",
                            block_id, position, name, option.text, flagged));
    }
  }
  switch (mode) {
    case BlockMode::One:
      return connection.run(
          "DELETE FROM block_choices WHERE rowid IN (\n"
          "    SELECT c.rowid FROM block_choices c JOIN block_options o ON o.id=c.option_id\n"
          "    WHERE o.block_id=?1 AND o.position > (\n"
          "        SELECT MIN(o2.position) FROM block_choices c2 JOIN block_options o2 ON o2.id=c2.option_id\n"
          "        WHERE o2.block_id=?1 AND c2.prompt_id=c.prompt_id))",
          block_id);
    case BlockMode::Many: return {};
    case BlockMode::Fixed:
      return connection.run(
          "DELETE FROM block_choices WHERE option_id IN (SELECT id FROM block_options WHERE block_id=?1)", block_id);
  }
  return {};
}

}  // namespace qs
