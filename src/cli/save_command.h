// The save command: its JSON text, the merge with the stored prompt, and the change it applies.
#pragma once

#include "composition/block.h"
#include "library/records.h"
#include "library/sqlite.h"
#include "platform/text_result.h"

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

// The argument itself, or for "-" everything on the input file descriptor, which must be UTF-8.
TextResult<std::string> read_json_argument(const std::string* argument, int input_fd);

// Reads the text, merges it with the saved prompt and applies one savePrompt; answers the prompt
// as stored, as get shows it. The text is let go once it has been read.
TextResult<std::string> save_from_json(Connection& connection, std::string json_text);

// Fills the id of each block sent without one from the block of the same key: a shared one from
// the library's shared blocks, an own one from the saved prompt's blocks.
std::vector<Block> reuse_block_ids_by_key(std::vector<Block> blocks, std::span<const Block> shared_blocks,
                                          const Prompt* saved);

}  // namespace qs
