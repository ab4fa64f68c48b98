#include "library/editor_versions.h"

#include "composition/block_keys.h"
#include "composition/unicode_text.h"
#include "library/list_orders.h"

#include <algorithm>
#include <string>

namespace qs {

namespace {

const OwnedBlock* find_stored(std::span<const OwnedBlock> stored, std::int64_t id) {
  const auto found = std::ranges::find_if(stored, [&](const OwnedBlock& s) { return s.block.id == id; });
  return found == stored.end() ? nullptr : &*found;
}

// A stored block as the page was shown it: its texts with ill-formed UTF-8 replaced, as the
// snapshot writes them, so that a file written by another program still compares equal.
Block as_shown(Block block) {
  block.key = to_valid_utf8(block.key);
  for (BlockOption& option : block.options) {
    option.name = to_valid_utf8(option.name);
    option.text = to_valid_utf8(option.text);
  }
  return block;
}

// What an editor edits of a block: not whether it is shared, which its place in the library says.
bool same_content(const Block& stored, const Block& opened) {
  const Block shown = as_shown(stored);
  return shown.key == opened.key && shown.mode == opened.mode && shown.options == opened.options;
}

LibResult<std::optional<PromptVersion>> read_prompt_version(Connection& connection, std::int64_t prompt_id,
                                                            std::span<const OwnedBlock> stored) {
  PromptVersion version;
  {
    Statement row =
        QS_TRY(connection.prepare("SELECT bank_id,prompt_type_id,flagged,name,text FROM prompts WHERE id=?1"));
    QS_TRY(row.bind_all(prompt_id));
    if (!QS_TRY(row.step())) return std::optional<PromptVersion>();
    version.bank_id = QS_TRY(row.int64(0));
    version.prompt_type_id = QS_TRY(row.optional_int64(1));
    version.flagged = QS_TRY(row.flag(2));
    version.name = to_valid_utf8(QS_TRY(row.text_view(3)));
    version.text = to_valid_utf8(QS_TRY(row.text_view(4)));
  }
  for (const OwnedBlock& s : stored) {
    if (s.prompt_id == prompt_id) version.blocks.push_back(as_shown(s.block));
  }
  Statement tags = QS_TRY(connection.prepare(
      "SELECT g.name FROM prompt_tags pt JOIN tags g ON g.id=pt.tag_id WHERE pt.prompt_id=?1 ORDER BY " +
      std::string(list_order::kTags)));
  QS_TRY(tags.bind_all(prompt_id));
  while (QS_TRY(tags.step())) version.tag_names.push_back(to_valid_utf8(QS_TRY(tags.text_view(0))));
  return std::optional<PromptVersion>(std::move(version));
}

// The block's options with the ids that `held` (the stored block of its id, if any) does not have
// left off.
std::vector<BlockOption> with_held_option_ids(std::vector<BlockOption> options, const OwnedBlock* held) {
  for (BlockOption& option : options) {
    const bool kept = held != nullptr &&
                      std::ranges::any_of(held->block.options, [&](const BlockOption& s) { return s.id == option.id; });
    if (!kept) option.id.reset();
  }
  return options;
}

}  // namespace

LibResult<void> check_opened_prompt(Connection& connection, std::optional<std::int64_t> prompt_id,
                                    const OpenedPrompt& opened, std::span<const OwnedBlock> stored) {
  if (prompt_id) {
    const std::optional<PromptVersion> version = QS_TRY(read_prompt_version(connection, *prompt_id, stored));
    if (!version) return invalid(std::string(kPromptDeletedOutside));
    if (opened.prompt && *version != *opened.prompt) return invalid(std::string(kPromptChangedOutside));
  }
  for (const Block& taken : opened.shared_blocks) {
    const OwnedBlock* s = taken.id ? find_stored(stored, *taken.id) : nullptr;
    if (s == nullptr || s->prompt_id || !same_content(s->block, taken))
      return invalid(std::string(kBlockChangedOutside));
  }
  return {};
}

LibResult<void> check_opened_block(const Block& block, const Block& opened, std::span<const OwnedBlock> stored) {
  if (!block.id) return {};
  const OwnedBlock* s = find_stored(stored, *block.id);
  if (s == nullptr || s->prompt_id) return invalid(std::string(kBlockDeletedOutside));
  if (!same_content(s->block, opened)) return invalid(std::string(kBlockChangedOutside));
  return {};
}

std::vector<Block> with_held_ids(std::vector<Block> blocks, std::span<const OwnedBlock> stored,
                                 std::optional<std::int64_t> prompt_id) {
  // A stored block is this block's when it is the prompt's own, or shared and sent as shared.
  const auto holds = [&](const Block& block) {
    const OwnedBlock* s = block.id ? find_stored(stored, *block.id) : nullptr;
    return s != nullptr && (s->prompt_id ? s->prompt_id == prompt_id : block.shared);
  };
  std::vector<std::int64_t> held;
  for (const Block& block : blocks) {
    if (holds(block)) held.push_back(*block.id);
  }
  for (Block& block : blocks) {
    if (!block.id || holds(block)) continue;
    block.id.reset();
    if (block.shared || !prompt_id) continue;
    // The prompt's block of the same name, unless another block sent keeps it.
    const auto same_key = std::ranges::find_if(stored, [&](const OwnedBlock& s) {
      return s.prompt_id == prompt_id && block_keys_equal(s.block.key, block.key) &&
             std::ranges::find(held, *s.block.id) == held.end();
    });
    if (same_key != stored.end()) {
      block.id = same_key->block.id;
      held.push_back(*block.id);
    }
  }
  for (Block& block : blocks) {
    block.options = with_held_option_ids(std::move(block.options), block.id ? find_stored(stored, *block.id) : nullptr);
  }
  return blocks;
}

}  // namespace qs
