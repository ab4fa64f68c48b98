#include "library/prompt_list_read.h"

#include "composition/block_keys.h"
#include "library/block_rows.h"
#include "library/list_orders.h"
#include "library/prompt_completion.h"
#include "library/record_rows.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>

namespace qs {

// Each table is read once without a sort of its rows (only the prompts' order is sorted, as ids
// alone); the rows are put in the lists' orders here.
LibResult<PromptList> read_prompt_list(Connection& connection) {
  PromptList list;
  const Preferences preferences = QS_TRY(read_stored_preferences(connection));
  list.banks = QS_TRY(read_bank_names(connection));
  list.prompt_types = QS_TRY(read_prompt_types(connection));
  list.tags = QS_TRY(read_tag_names(connection));

  const std::vector<std::int64_t> order = QS_TRY(read_ids(
      connection, "SELECT p.id FROM prompts p ORDER BY " + std::string(list_order::prompts(preferences.order_by))));
  std::unordered_map<std::int64_t, std::size_t> positions;
  positions.reserve(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) positions.emplace(order[i], i);
  std::vector<Prompt>& prompts = list.prompts;
  prompts.resize(order.size());
  {
    Statement rows = QS_TRY(connection.prepare(std::string(kPromptColumns) + " FROM prompts p"));
    while (QS_TRY(rows.step())) {
      Prompt prompt = QS_TRY(read_prompt_row(rows));
      if (const auto found = positions.find(prompt.id); found != positions.end()) {
        prompts[found->second] = std::move(prompt);
      }
    }
  }

  // The used block ids take the blocks' ids and keys alone.
  std::vector<std::vector<Block>> own_blocks(prompts.size());
  std::vector<Block> shared_blocks;
  {
    Statement block_rows = QS_TRY(connection.prepare(kBlockColumns));
    while (QS_TRY(block_rows.step())) {
      OwnedBlock owned = QS_TRY(read_block_row(block_rows));
      if (!owned.prompt_id) {
        shared_blocks.push_back(std::move(owned.block));
      } else if (const auto found = positions.find(*owned.prompt_id); found != positions.end()) {
        own_blocks[found->second].push_back(std::move(owned.block));
      }
    }
  }
  list_order::sort_blocks(shared_blocks);

  // Each prompt's tag ids take the order of the tags.
  std::unordered_map<std::int64_t, std::size_t> tag_ranks;
  for (std::size_t i = 0; i < list.tags.size(); ++i) tag_ranks.emplace(list.tags[i].id, i);
  {
    Statement links = QS_TRY(connection.prepare("SELECT prompt_id,tag_id FROM prompt_tags"));
    while (QS_TRY(links.step())) {
      const auto prompt = positions.find(QS_TRY(links.int64(0)));
      const std::int64_t tag_id = QS_TRY(links.int64(1));
      if (prompt != positions.end() && tag_ranks.contains(tag_id)) prompts[prompt->second].tag_ids.push_back(tag_id);
    }
  }
  for (std::size_t i = 0; i < prompts.size(); ++i) {
    std::ranges::sort(prompts[i].tag_ids, {}, [&](std::int64_t id) { return tag_ranks.at(id); });
    list_order::sort_blocks(own_blocks[i]);
    prompts[i].used_block_ids = collect_used_block_ids(marker_keys(prompts[i].text), own_blocks[i], shared_blocks);
  }
  return list;
}

}  // namespace qs
