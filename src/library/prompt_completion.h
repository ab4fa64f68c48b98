// What a reading derives for a prompt from its text and blocks: the blocks its markers use and the
// composed text.
#pragma once

#include "composition/block.h"
#include "library/records.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qs {

// Fills the used block ids and the composed text of a prompt whose blocks and chosen option ids
// are read, from its text's marker keys and the shared blocks.
void complete_prompt(Prompt& prompt, std::span<const std::string> marker_keys, std::span<const Block> shared_blocks);

// The ids of the blocks that the markers name, own blocks hiding shared ones, in marker order;
// an unsaved block adds nothing.
std::vector<std::int64_t> collect_used_block_ids(std::span<const std::string> marker_keys,
                                                 std::span<const Block> own_blocks,
                                                 std::span<const Block> shared_blocks);

}  // namespace qs
