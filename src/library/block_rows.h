// Blocks with their options as the readings take them from the blocks and block_options tables.
#pragma once

#include "composition/block.h"
#include "library/library_error.h"
#include "library/sqlite.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace qs {

struct OwnedBlock {
  std::optional<std::int64_t> prompt_id;  // none for a shared block
  Block block;
};

// The blocks whose owner `keep` accepts (none for a shared block), with their options, in the
// blocks' order. Every row is read strictly, whether its block is kept or not, so a library with
// one bad row is refused whatever `keep` asks for.
LibResult<std::vector<OwnedBlock>> read_blocks(Connection& connection,
                                               const std::function<bool(std::optional<std::int64_t>)>& keep);

// The shared blocks and, given a prompt, that prompt's own, in the blocks' order with their
// options. Only their rows are read, through the blocks_key index.
LibResult<std::vector<OwnedBlock>> read_shared_and_own_blocks(Connection& connection,
                                                              std::optional<std::int64_t> prompt_id);

// Every block without its options, in no order: the columns and the reading of a row.
inline constexpr std::string_view kBlockColumns = "SELECT k.id,k.prompt_id,k.key,k.mode FROM blocks k";
LibResult<OwnedBlock> read_block_row(const Statement& row);

}  // namespace qs
