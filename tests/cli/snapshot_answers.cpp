/*
 * Builds three answers as JSON text from a library snapshot held in memory: the overview, the
 * filtered list and one prompt in full. Records become nlohmann::json trees through the
 * to_json_value overloads and the row helpers, and compact prints the finished tree. Where a
 * prompt holds ids of a bank, type or tags, names are found through maps made from the same
 * snapshot. An unknown prompt or a rejected filter comes back as the error of the TextResult, not
 * as JSON.
 */
#include "snapshot_answers.h"

#include "cli/cli_text.h"
#include "cli/read_commands.h"
#include "composition/unicode_text.h"
#include "library/shared_block_users.h"
#include "platform/text_result.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace qs {

namespace {

std::string compact(const nlohmann::json& value) {
  // Indent -1 prints on one line, and false leaves characters beyond ASCII unescaped. With the
  // replace handler, ill-formed UTF-8 prints as U+FFFD where the default handler would throw;
  // prompt, bank, type and tag names enter the trees unchecked and depend on this.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The tree forms of the records, as the answers were built from them.
nlohmann::json to_json_value(BlockMode mode);
// These overloads are declared ahead because add_block_members and the SharedBlock overload call
// them before their bodies appear.
nlohmann::json to_json_value(const BlockOption& option);
nlohmann::json to_json_value(const BlockUsage& usage);

// Texts read from a file may be ill-formed; the tree forms must hold valid UTF-8 to be printed.
nlohmann::json text_value(std::string_view text) { return nlohmann::json(to_valid_utf8(text)); }

// A missing id still gets its member, with the value null, so the object has the same keys either
// way.
nlohmann::json optional_int_value(std::optional<std::int64_t> value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

// Writes into the caller's object rather than returning one, so that the SharedBlock overload can
// put usedBy beside these members instead of nesting the block.
void add_block_members(nlohmann::json& object, const Block& block) {
  object["id"] = optional_int_value(block.id);
  object["key"] = text_value(block.key);
  object["mode"] = to_json_value(block.mode);
  object["shared"] = block.shared;
  // Starting from an explicit array makes a block without options print [] and not null.
  nlohmann::json options = nlohmann::json::array();
  for (const BlockOption& option : block.options) options.push_back(to_json_value(option));
  object["options"] = std::move(options);
}

nlohmann::json to_json_value(BlockMode mode) { return std::string(block_mode_text(mode)); }

nlohmann::json to_json_value(const BlockOption& option) {
  nlohmann::json object = nlohmann::json::object();
  object["id"] = optional_int_value(option.id);
  object["name"] = text_value(option.name);
  object["text"] = text_value(option.text);
  object["flagged"] = option.flagged;
  return object;
}

nlohmann::json to_json_value(const Block& block) {
  nlohmann::json object = nlohmann::json::object();
  add_block_members(object, block);
  return object;
}

nlohmann::json to_json_value(const SharedBlock& block) {
  nlohmann::json object = nlohmann::json::object();
  add_block_members(object, block.block);
  nlohmann::json users = nlohmann::json::array();
  for (const BlockUsage& usage : block.used_by) users.push_back(to_json_value(usage));
  object["usedBy"] = std::move(users);
  return object;
}

nlohmann::json to_json_value(const BlockUsage& usage) {
  nlohmann::json object = nlohmann::json::object();
  object["promptId"] = usage.prompt_id;
  object["label"] = text_value(usage.label);
  return object;
}

// Serves tags as well as banks. A braced list of pairs that begin with strings becomes an object,
// so a record gives a row such as {"id":3,"name":"zed","promptCount":2}.
nlohmann::json bank_rows_json(std::span<const NamedCount> records) {
  nlohmann::json rows = nlohmann::json::array();
  for (const NamedCount& record : records) {
    rows.push_back({{"id", record.id}, {"name", record.name}, {"promptCount", record.prompt_count}});
  }
  return rows;
}

nlohmann::json type_rows_json(std::span<const PromptType> types) {
  nlohmann::json rows = nlohmann::json::array();
  for (const PromptType& type : types) rows.push_back({{"icon", type.icon}, {"id", type.id}, {"name", type.name}});
  return rows;
}

// Null stands for two cases: the prompt has no such id, or the id is not in the map. Neither makes
// the answer fail.
nlohmann::json name_or_null(const NameMap& names, std::optional<std::int64_t> id) {
  if (!id) return nullptr;
  const auto found = names.find(*id);
  if (found == names.end()) return nullptr;
  return std::string(found->second);
}

// Names by id, borrowed from the snapshot.
struct CliLookupMaps {
  NameMap banks;
  NameMap prompt_types;
  NameMap tags;
};

// Made once per answer, so that rows look names up instead of searching the lists again. The
// snapshot must outlive the maps.
CliLookupMaps cli_lookup_maps(const LibrarySnapshot& snapshot) {
  CliLookupMaps maps;
  for (const Bank& bank : snapshot.banks) maps.banks.emplace(bank.id, bank.name);
  for (const PromptType& type : snapshot.prompt_types) maps.prompt_types.emplace(type.id, type.name);
  for (const Tag& tag : snapshot.tags) maps.tags.emplace(tag.id, tag.name);
  return maps;
}

// Here "blocks" is only the number of used block ids, while the full prompt answer has the blocks
// themselves under that key.
nlohmann::json list_row(const Prompt& prompt, const CliLookupMaps& maps) {
  return {
      {"bank", name_or_null(maps.banks, prompt.bank_id)},
      {"blocks", prompt.used_block_ids.size()},
      {"copyCount", prompt.copy_count},
      {"flagged", prompt.flagged},
      {"id", prompt.id},
      {"label", prompt_label(prompt.name, prompt.text)},
      {"tags", tag_names_of(prompt.tag_ids, maps.tags)},
      {"type", name_or_null(maps.prompt_types, prompt.prompt_type_id)},
  };
}

// The result follows the order of shared_blocks, not that of the prompt's ids: shared blocks 4, 7,
// 9 and used ids 9, 4 give 4, 9. Blocks without an id are passed over. The pointers lead into the
// caller's list and are good only as long as it is.
std::vector<const SharedBlock*> shared_blocks_used(std::span<const SharedBlock> shared_blocks, const Prompt& prompt) {
  std::vector<const SharedBlock*> used;
  for (const SharedBlock& shared : shared_blocks) {
    const std::optional<std::int64_t> id = shared.block.id;
    if (id && std::ranges::find(prompt.used_block_ids, *id) != prompt.used_block_ids.end()) used.push_back(&shared);
  }
  return used;
}

}  // namespace

TextResult<std::string> snapshot_prompt_answer(const LibrarySnapshot& snapshot, std::int64_t id) {
  const auto prompt = std::ranges::find(snapshot.prompts, id, &Prompt::id);
  // This must come before the first use of the iterator, which points at no prompt when the id is
  // unknown.
  if (prompt == snapshot.prompts.end()) return std::unexpected(no_prompt_message(id));
  const CliLookupMaps maps = cli_lookup_maps(snapshot);
  nlohmann::json blocks = nlohmann::json::array();
  for (const Block& block : prompt->blocks) blocks.push_back(to_json_value(block));
  nlohmann::json shared = nlohmann::json::array();
  for (const SharedBlock* block : shared_blocks_used(snapshot.shared_blocks, *prompt)) {
    // Passing the inner Block picks the overload without usedBy.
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

std::string snapshot_overview_answer(const LibrarySnapshot& snapshot) {
  nlohmann::json shared = nlohmann::json::array();
  // The whole SharedBlock goes in here, so the overview does show usedBy.
  for (const SharedBlock& block : snapshot.shared_blocks) shared.push_back(to_json_value(block));
  return compact(nlohmann::json{
      {"banks", bank_rows_json(snapshot.banks)},
      {"sharedBlocks", std::move(shared)},
      {"tags", bank_rows_json(snapshot.tags)},
      {"types", type_rows_json(snapshot.prompt_types)},
  });
}

TextResult<std::string> snapshot_list_answer(const LibrarySnapshot& snapshot, const CliArgs& args) {
  // Cuts the records down to id and name, the form in which the filter takes banks and tags; types
  // are passed as they are.
  const auto names = [](const std::vector<NamedCount>& records) {
    std::vector<NamedId> out;
    for (const NamedCount& record : records) out.push_back({record.id, record.name});
    return out;
  };
  const ListFilter filter =
      QS_TRY(ListFilter::of(args, names(snapshot.banks), snapshot.prompt_types, names(snapshot.tags)));
  const CliLookupMaps maps = cli_lookup_maps(snapshot);
  nlohmann::json rows = nlohmann::json::array();
  for (const Prompt& prompt : snapshot.prompts) {
    // Rows keep the snapshot's order of prompts. If the filter keeps none, the array stays empty
    // and the answer is {"prompts":[]}.
    if (filter.keeps(prompt)) rows.push_back(list_row(prompt, maps));
  }
  return compact(nlohmann::json{{"prompts", std::move(rows)}});
}

}  // namespace qs
