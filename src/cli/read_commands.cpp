#include "cli/read_commands.h"

#include "cli/cli_text.h"
#include "composition/json_writer.h"
#include "library/json_output.h"
#include "library/library_error.h"
#include "library/snapshot_read.h"

#include <algorithm>
#include <optional>

namespace qs {

namespace {

nlohmann::json name_or_null(const NameMap& names, std::optional<std::int64_t> id) {
  if (!id) return nullptr;
  const auto found = names.find(*id);
  if (found == names.end()) return nullptr;
  return std::string(found->second);
}

const std::string* option_value(const CliArgs& args, const std::string& option) {
  const auto found = args.options.find(option);
  return found == args.options.end() ? nullptr : &found->second;
}

bool contains(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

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

// The shared blocks whose ids the prompt's used block ids hold, in their order.
std::vector<const Block*> shared_blocks_used(std::span<const Block> shared_blocks, const Prompt& prompt) {
  std::vector<const Block*> used;
  for (const Block& shared : shared_blocks) {
    if (shared.id && std::ranges::find(prompt.used_block_ids, *shared.id) != prompt.used_block_ids.end()) {
      used.push_back(&shared);
    }
  }
  return used;
}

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

}  // namespace

CliLookupMaps cli_lookup_maps(const LibrarySnapshot& snapshot) {
  CliLookupMaps maps;
  for (const Bank& bank : snapshot.banks) maps.banks.emplace(bank.id, bank.name);
  for (const PromptType& type : snapshot.prompt_types) maps.prompt_types.emplace(type.id, type.name);
  for (const Tag& tag : snapshot.tags) maps.tags.emplace(tag.id, tag.name);
  return maps;
}

std::string nothing_named_message(std::string_view kind, std::string_view trimmed_value) {
  return "There is no " + std::string(kind) + " " + quoted_text(trimmed_value) + ". Run `overview` to see what exists.";
}

std::vector<std::string> sort_names_ci(std::vector<std::string> names) {
  std::ranges::stable_sort(names, [](const std::string& a, const std::string& b) { return compare_names_ci(a, b); });
  return names;
}

std::vector<std::string> tag_names_of(std::span<const std::int64_t> tag_ids, const NameMap& tags) {
  std::vector<std::string> names;
  names.reserve(tag_ids.size());
  for (std::int64_t id : tag_ids) {
    if (const auto found = tags.find(id); found != tags.end()) names.emplace_back(found->second);
  }
  return sort_names_ci(std::move(names));
}

nlohmann::json print_overview(const LibrarySnapshot& snapshot) {
  nlohmann::json shared = nlohmann::json::array();
  for (const SharedBlock& block : snapshot.shared_blocks) shared.push_back(to_json_value(block));
  return {
      {"banks", bank_rows_json(snapshot.banks)},
      {"sharedBlocks", std::move(shared)},
      {"tags", bank_rows_json(snapshot.tags)},
      {"types", type_rows_json(snapshot.prompt_types)},
  };
}

std::expected<nlohmann::json, std::string> list_prompts(const LibrarySnapshot& snapshot, const CliArgs& args) {
  std::optional<std::int64_t> bank_id;
  if (const std::string* value = option_value(args, "--bank")) {
    bank_id = QS_TRY(id_by_id_or_name<Bank>("bank", snapshot.banks, *value));
  }
  std::optional<std::int64_t> type_id;
  if (const std::string* value = option_value(args, "--type")) {
    type_id = QS_TRY(id_by_id_or_name<PromptType>("prompt type", snapshot.prompt_types, *value));
  }
  std::optional<std::string> needle;
  if (const std::string* value = option_value(args, "--search")) needle = to_lower(*value);

  const CliLookupMaps maps = cli_lookup_maps(snapshot);
  std::unordered_map<std::int64_t, std::string> lowered_tags;
  if (needle) {
    for (const Tag& tag : snapshot.tags) lowered_tags.emplace(tag.id, to_lower(tag.name));
  }
  const auto matches = [&](const Prompt& prompt) {
    for (std::int64_t id : prompt.tag_ids) {
      const auto found = lowered_tags.find(id);
      if (found != lowered_tags.end() && contains(found->second, *needle)) return true;
    }
    return contains(to_lower(prompt.name), *needle) || contains(to_lower(prompt.text), *needle) ||
           contains(to_lower(prompt.composed), *needle);
  };

  nlohmann::json rows = nlohmann::json::array();
  for (const Prompt& prompt : snapshot.prompts) {
    if (bank_id && prompt.bank_id != *bank_id) continue;
    if (type_id && prompt.prompt_type_id != type_id) continue;
    if (args.flagged && !prompt.flagged) continue;
    if (needle && !matches(prompt)) continue;
    rows.push_back(list_row(prompt, maps));
  }
  return nlohmann::json{{"prompts", std::move(rows)}};
}

std::string print_prompt(const PromptReading& reading) {
  const Prompt& prompt = reading.prompt;
  std::string out;
  {
    JsonObjectWriter object(out);
    object.optional_text_field("bank", reading.bank_name);
    {
      JsonArrayWriter blocks(object.key("blocks"));
      for (const Block& block : prompt.blocks) write_sorted_record_json(blocks.item(), block);
    }
    object.int_list_field("chosenOptionIds", prompt.chosen_option_ids);
    object.text_field("composed", prompt.composed);
    object.int_field("copyCount", prompt.copy_count);
    object.text_field("createdAt", prompt.created_at);
    object.bool_field("flagged", prompt.flagged);
    object.int_field("id", prompt.id);
    object.text_field("name", prompt.name);
    {
      JsonArrayWriter shared(object.key("sharedBlocksUsed"));
      for (const Block* block : shared_blocks_used(reading.shared_blocks, prompt)) {
        write_sorted_record_json(shared.item(), *block);
      }
    }
    object.text_list_field("tags", sort_names_ci(reading.tag_names));
    object.text_field("text", prompt.text);
    object.optional_text_field("type", reading.type_name);
    object.text_field("updatedAt", prompt.updated_at);
  }
  return out;
}

}  // namespace qs
