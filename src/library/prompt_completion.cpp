#include "library/prompt_completion.h"

#include "composition/compose.h"

namespace qs {

void complete_prompt(Prompt& prompt, std::span<const std::string> marker_keys, std::span<const Block> shared_blocks) {
  const ChosenIds chosen(prompt.chosen_option_ids.begin(), prompt.chosen_option_ids.end());
  prompt.used_block_ids = collect_used_block_ids(marker_keys, prompt.blocks, shared_blocks);
  prompt.composed = compose_prompt(prompt.text, prompt.blocks, shared_blocks, chosen);
}

std::vector<std::int64_t> collect_used_block_ids(std::span<const std::string> marker_keys,
                                                 std::span<const Block> own_blocks,
                                                 std::span<const Block> shared_blocks) {
  std::vector<std::int64_t> ids;
  for (const std::string& key : marker_keys) {
    const Block* block = find_block(key, own_blocks, shared_blocks);
    if (block != nullptr && block->id) ids.push_back(*block->id);
  }
  return ids;
}

}  // namespace qs
