#include "library/block_rows.h"

#include "library/list_orders.h"
#include "library/records.h"
#include "library/run_appender.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace qs {

namespace {

// Blocks from rows of kBlockColumns that `keep` accepts, each with its options from rows of
// (block_id, id, name, text, flagged) in the options' order.
template <typename Keep>
LibResult<std::vector<OwnedBlock>> build_blocks(Statement& block_rows, Statement& option_rows, Keep keep) {
  std::vector<OwnedBlock> blocks;
  std::unordered_map<std::int64_t, std::size_t> positions;
  while (QS_TRY(block_rows.step())) {
    OwnedBlock owned = QS_TRY(read_block_row(block_rows));
    if (!keep(owned.prompt_id)) continue;
    positions.emplace(*owned.block.id, blocks.size());
    blocks.push_back(std::move(owned));
  }
  RunAppender<BlockOption> appender;
  std::optional<std::int64_t> owner;
  std::vector<BlockOption>* owner_options = nullptr;
  while (QS_TRY(option_rows.step())) {
    const std::int64_t block_id = QS_TRY(option_rows.int64(0));
    const std::int64_t id = QS_TRY(option_rows.int64(1));
    const std::string_view name = QS_TRY(option_rows.text_view(2));
    const std::string_view text = QS_TRY(option_rows.text_view(3));
    const bool flagged = QS_TRY(option_rows.flag(4));
    if (block_id != owner) {
      owner = block_id;
      const auto found = positions.find(block_id);
      owner_options = found != positions.end() ? &blocks[found->second].block.options : nullptr;
    }
    if (owner_options != nullptr)
      appender.add(owner_options, BlockOption{id, std::string(name), std::string(text), flagged});
  }
  appender.flush();
  return blocks;
}

}  // namespace

LibResult<OwnedBlock> read_block_row(const Statement& row) {
  const std::int64_t id = QS_TRY(row.int64(0));
  const std::optional<std::int64_t> prompt_id = QS_TRY(row.optional_int64(1));
  const std::string_view key = QS_TRY(row.text_view(2));
  const BlockMode mode = parse_block_mode(QS_TRY(row.text_view(3))).value_or(BlockMode::One);
  return OwnedBlock{prompt_id, Block{id, std::string(key), mode, !prompt_id, {}}};
}

LibResult<std::vector<OwnedBlock>> read_blocks(Connection& connection,
                                               const std::function<bool(std::optional<std::int64_t>)>& keep) {
  Statement block_rows =
      QS_TRY(connection.prepare(std::string(kBlockColumns) + " ORDER BY " + std::string(list_order::kBlocks)));
  Statement option_rows =
      QS_TRY(connection.prepare("SELECT o.block_id,o.id,o.name,o.text,o.flagged FROM block_options o ORDER BY " +
                                std::string(list_order::kOptions)));
  return build_blocks(block_rows, option_rows, keep);
}

LibResult<std::vector<OwnedBlock>> read_shared_and_own_blocks(Connection& connection,
                                                              std::optional<std::int64_t> prompt_id) {
  // IFNULL(prompt_id,0) is the first column of blocks_key, which finds the rows of both owners.
  constexpr std::string_view kBothOwners =
      "WHERE IFNULL(k.prompt_id,0) IN (0,?1) AND (k.prompt_id IS NULL OR k.prompt_id=?1)";
  Statement block_rows = QS_TRY(connection.prepare(std::string(kBlockColumns) + "\n" + std::string(kBothOwners) +
                                                   "\nORDER BY " + std::string(list_order::kBlocks)));
  QS_TRY(block_rows.bind_all(prompt_id));
  // CROSS JOIN keeps the blocks the outer loop, so that only their options are visited.
  Statement option_rows = QS_TRY(connection.prepare(
      "SELECT o.block_id,o.id,o.name,o.text,o.flagged FROM blocks k CROSS JOIN block_options o ON o.block_id=k.id\n" +
      std::string(kBothOwners) + "\nORDER BY " + std::string(list_order::kOptions)));
  QS_TRY(option_rows.bind_all(prompt_id));
  return build_blocks(block_rows, option_rows, [](std::optional<std::int64_t>) { return true; });
}

}  // namespace qs
