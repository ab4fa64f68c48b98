#include "snapshot_answers.h"

#include "cli/cli_text.h"
#include "cli/read_commands.h"
#include "library/json_output.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>

namespace qs {

namespace {

std::string compact(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

nlohmann::json name_or_null(const NameMap& names, std::optional<std::int64_t> id) {
  if (!id) return nullptr;
  const auto found = names.find(*id);
  if (found == names.end()) return nullptr;
  return std::string(found->second);
}

std::vector<const SharedBlock*> shared_blocks_used(std::span<const SharedBlock> shared_blocks, const Prompt& prompt) {
  std::vector<const SharedBlock*> used;
  for (const SharedBlock& shared : shared_blocks) {
    const std::optional<std::int64_t> id = shared.block.id;
    if (id && std::ranges::find(prompt.used_block_ids, *id) != prompt.used_block_ids.end()) used.push_back(&shared);
  }
  return used;
}

}  // namespace

std::expected<std::string, std::string> snapshot_prompt_answer(const LibrarySnapshot& snapshot, std::int64_t id) {
  const auto prompt = std::ranges::find(snapshot.prompts, id, &Prompt::id);
  if (prompt == snapshot.prompts.end()) return std::unexpected(no_prompt_message(id));
  const CliLookupMaps maps = cli_lookup_maps(snapshot);
  nlohmann::json blocks = nlohmann::json::array();
  for (const Block& block : prompt->blocks) blocks.push_back(to_json_value(block));
  nlohmann::json shared = nlohmann::json::array();
  for (const SharedBlock* block : shared_blocks_used(snapshot.shared_blocks, *prompt)) {
    shared.push_back(to_json_value(block->block));
  }
  return compact(nlohmann::json{
      {"bank", name_or_null(maps.banks, prompt->bank_id)},
      {"blocks", std::move(blocks)},
      {"chosenOptionIds", prompt->chosen_option_ids},
      {"composed", prompt->composed},
      {"copyCount", prompt->copy_count},
      {"createdAt", prompt->created_at},
      {"flagged", prompt->flagged},
      {"id", prompt->id},
      {"name", prompt->name},
      {"sharedBlocksUsed", std::move(shared)},
      {"tags", tag_names_of(prompt->tag_ids, maps.tags)},
      {"text", prompt->text},
      {"type", name_or_null(maps.prompt_types, prompt->prompt_type_id)},
      {"updatedAt", prompt->updated_at},
  });
}

}  // namespace qs
