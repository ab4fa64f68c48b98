// Storing a prompt's blocks and a block's options. Both run inside the change's transaction and
// stop at the first failed check.
#pragma once

#include "composition/block.h"
#include "library/library_error.h"
#include "library/sqlite.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace qs {

// The checks of a block's own content, in this order: the key rule, a text for every option, and
// exactly one option for a fixed block.
LibResult<void> check_block_content(const Block& block);

// The prompt's own blocks as the editor sent them (and shared blocks saved along): checked against
// the text and the stored blocks; own blocks no longer sent are deleted.
LibResult<void> save_prompt_blocks(Connection& connection, std::int64_t prompt_id, std::string_view text,
                                   std::span<const Block> blocks);

// The options in the order sent; options not sent are deleted, and every prompt's choices of the
// block are trimmed to what the mode allows.
LibResult<void> save_block_options(Connection& connection, std::int64_t block_id, BlockMode mode,
                                   std::span<const BlockOption> options);

}  // namespace qs
