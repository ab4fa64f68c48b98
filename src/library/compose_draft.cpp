#include "library/compose_draft.h"

#include "composition/compose.h"
#include "library/block_rows.h"

#include <optional>
#include <vector>

namespace qs {

namespace {

// The blocks without their owners: every one read here is shared.
std::vector<Block> blocks_of(std::vector<OwnedBlock> blocks) {
  std::vector<Block> shared;
  shared.reserve(blocks.size());
  for (OwnedBlock& owned : blocks) shared.push_back(std::move(owned.block));
  return shared;
}

// Blocks and options come from two statements: outside a transaction of the caller's, a read
// transaction of our own makes them see one state of the file. Own blocks are read but not built.
LibResult<std::vector<OwnedBlock>> read_blocks_consistently(Connection& connection) {
  const auto shared = [](std::optional<std::int64_t> prompt_id) { return !prompt_id; };
  if (connection.in_transaction()) return read_blocks(connection, shared);
  return in_read_transaction(connection, [&] { return read_blocks(connection, shared); });
}

}  // namespace

LibResult<std::string> compose_draft_text(Connection& connection, std::string_view text,
                                          std::span<const Block> draft_blocks,
                                          std::span<const std::int64_t> chosen_option_ids) {
  const std::vector<Block> shared = blocks_of(QS_TRY(read_blocks_consistently(connection)));
  const ChosenIds chosen(chosen_option_ids.begin(), chosen_option_ids.end());
  // Every draft block counts as the draft's own, whatever its `shared` flag and id say.
  return compose_prompt(text, draft_blocks, shared, chosen);
}

}  // namespace qs
