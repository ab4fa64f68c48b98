/*
 * Gives prompts that have no blocks the rows that make their markers compose back to the old text.
 * keep_literal_markers reads those prompts first, then lets literal_blocks decide for each one: a
 * list of blocks goes to give_literal_blocks, while nullopt sends the whole text to
 * wrap_whole_text. The first failing statement ends the run, and undoing earlier rows is left to
 * the caller's transaction.
 */
#include "library/literal_markers.h"

#include "composition/block_keys.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

namespace {

struct LiteralBlock {
  std::string key;
  std::string text;  // the marker exactly as the prompt writes it
};

// One block per distinct key, or none when two markers of one key are written differently.
std::optional<std::vector<LiteralBlock>> literal_blocks(std::string_view text) {
  std::vector<LiteralBlock> blocks;
  for (const Marker& marker : scan_markers(text)) {
    const std::string_view written = text.substr(marker.start, marker.end - marker.start);
    auto same_key = [&](const LiteralBlock& block) { return block_keys_equal(block.key, marker.key); };
    if (auto found = std::ranges::find_if(blocks, same_key); found != blocks.end()) {
      // The comparison is byte for byte, and a single mismatch gives up the list for the whole
      // prompt, not just for this key.
      if (found->text != written) return std::nullopt;
      continue;
    }
    blocks.push_back({marker.key, std::string(written)});
  }
  return blocks;
}

LibResult<std::int64_t> insert_block(Connection& connection, std::int64_t prompt_id, std::string_view key,
                                     std::string_view mode) {
  QS_TRY(connection.run("INSERT INTO blocks(prompt_id,key,mode) VALUES (?1,?2,?3)", prompt_id, key, mode));
  // The rowid belongs to the connection's latest insert, so it must be read before another row is
  // inserted.
  return connection.last_insert_rowid();
}

LibResult<std::int64_t> insert_option(Connection& connection, std::int64_t block_id, std::string_view name,
                                      std::string_view text) {
  QS_TRY(connection.run("INSERT INTO block_options(block_id,position,name,text,flagged) VALUES (?1,0,?2,?3,0)",
                        block_id, name, text));
  return connection.last_insert_rowid();
}

LibResult<void> give_literal_blocks(Connection& connection, std::int64_t prompt_id,
                                    const std::vector<LiteralBlock>& blocks) {
  for (const LiteralBlock& block : blocks) {
    const std::int64_t block_id = QS_TRY(insert_block(connection, prompt_id, block.key, "fixed"));
    QS_TRY(insert_option(connection, block_id, "", block.text));
  }
  return {};
}

LibResult<void> wrap_whole_text(Connection& connection, std::int64_t prompt_id, std::string_view text) {
  const std::int64_t block_id = QS_TRY(insert_block(connection, prompt_id, "variant", "one"));
  const std::int64_t option_id = QS_TRY(insert_option(connection, block_id, "Original", text));
  QS_TRY(connection.run("INSERT INTO block_choices(prompt_id,option_id) VALUES (?1,?2)", prompt_id, option_id));
  // The prompt's text is replaced by the reference only after the option row holds the old text.
  return connection.run("UPDATE prompts SET text='{{variant}}' WHERE id=?1", prompt_id);
}

struct PromptText {
  std::int64_t id;
  std::string text;
};

// Prompts with blocks came from variations: their text is "{{variant}}" with its block already.
LibResult<std::vector<PromptText>> prompts_without_blocks(Connection& connection) {
  // The inner IS NOT NULL is needed: NOT IN is never true against a list with a NULL in it, so one
  // shared block would hide every prompt.
  Statement statement = QS_TRY(connection.prepare(
      "SELECT id,text FROM prompts WHERE id NOT IN (SELECT prompt_id FROM blocks WHERE prompt_id IS NOT NULL) "
      "ORDER BY id"));
  // The rows are collected before the caller writes, so no insert into blocks happens while this
  // query is still reading that table.
  std::vector<PromptText> prompts;
  while (QS_TRY(statement.step())) prompts.push_back({QS_TRY(statement.int64(0)), QS_TRY(statement.text(1))});
  return prompts;
}

}  // namespace

LibResult<void> keep_literal_markers(Connection& connection) {
  for (const PromptText& prompt : QS_TRY(prompts_without_blocks(connection))) {
    // A text without markers gives an empty list, not nullopt, so that prompt gets no rows and
    // keeps its text.
    const std::optional<std::vector<LiteralBlock>> blocks = literal_blocks(prompt.text);
    if (!blocks) {
      QS_TRY(wrap_whole_text(connection, prompt.id, prompt.text));
    } else {
      QS_TRY(give_literal_blocks(connection, prompt.id, *blocks));
    }
  }
  return {};
}

}  // namespace qs
