#include "library/json_output.h"

#include "composition/json_writer.h"

namespace qs {

namespace {

constexpr std::size_t kInitialCapacity = 128;

template <typename T>
void write_record_list(std::string& out, const std::vector<T>& records) {
  JsonArrayWriter array(out);
  for (const T& record : records) write_record_json(array.item(), record);
}

template <typename T>
void write_sorted_record_list(std::string& out, const std::vector<T>& records) {
  JsonArrayWriter array(out);
  for (const T& record : records) write_sorted_record_json(array.item(), record);
}

// The members of a block's form up to "shared", in byte order; a shared block's "usedBy" follows.
void write_sorted_block_members(JsonObjectWriter& object, const Block& block) {
  object.optional_int_field("id", block.id);
  object.text_field("key", block.key);
  object.text_field("mode", block_mode_text(block.mode));
  write_sorted_record_list(object.key("options"), block.options);
  object.bool_field("shared", block.shared);
}

// The five members that a shared block has in common with every block.
void write_block_members(JsonObjectWriter& object, const Block& block) {
  object.optional_int_field("id", block.id);
  object.text_field("key", block.key);
  object.text_field("mode", block_mode_text(block.mode));
  object.bool_field("shared", block.shared);
  write_record_list(object.key("options"), block.options);
}

}  // namespace

void write_record_json(std::string& out, const BlockOption& option) {
  JsonObjectWriter object(out);
  object.optional_int_field("id", option.id);
  object.text_field("name", option.name);
  object.text_field("text", option.text);
  object.bool_field("flagged", option.flagged);
}

void write_record_json(std::string& out, const Block& block) {
  JsonObjectWriter object(out);
  write_block_members(object, block);
}

void write_record_json(std::string& out, const BlockUsage& usage) {
  JsonObjectWriter object(out);
  object.int_field("promptId", usage.prompt_id);
  object.text_field("label", usage.label);
}

void write_record_json(std::string& out, const SharedBlock& block) {
  JsonObjectWriter object(out);
  write_block_members(object, block.block);
  write_record_list(object.key("usedBy"), block.used_by);
}

void write_record_json(std::string& out, const PromptType& type) {
  JsonObjectWriter object(out);
  object.int_field("id", type.id);
  object.text_field("name", type.name);
  object.text_field("icon", type.icon);
}

void write_record_json(std::string& out, const NamedCount& bank_or_tag) {
  JsonObjectWriter object(out);
  object.int_field("id", bank_or_tag.id);
  object.text_field("name", bank_or_tag.name);
  object.int_field("promptCount", bank_or_tag.prompt_count);
}

void write_record_json(std::string& out, const Prompt& prompt) {
  JsonObjectWriter object(out);
  object.int_field("id", prompt.id);
  object.int_field("bankId", prompt.bank_id);
  object.text_field("name", prompt.name);
  object.text_field("text", prompt.text);
  write_record_list(object.key("blocks"), prompt.blocks);
  object.int_list_field("usedBlockIds", prompt.used_block_ids);
  object.int_list_field("chosenOptionIds", prompt.chosen_option_ids);
  object.text_field("composed", prompt.composed);
  object.int_list_field("tagIds", prompt.tag_ids);
  object.optional_int_field("promptTypeId", prompt.prompt_type_id);
  object.bool_field("flagged", prompt.flagged);
  object.int_field("copyCount", prompt.copy_count);
  object.text_field("createdAt", prompt.created_at);
  object.text_field("updatedAt", prompt.updated_at);
}

void write_record_json(std::string& out, const Preferences& preferences) {
  JsonObjectWriter object(out);
  object.optional_int_field("bankId", preferences.bank_id);
  object.int_list_field("promptTypeIds", preferences.prompt_type_ids);
  object.text_field("theme", theme_text(preferences.theme));
  object.int_field("interfaceScale", preferences.interface_scale);
  object.text_field("viewMode", view_mode_text(preferences.view_mode));
  object.optional_text_field("groupBy", preferences.group_by
                                            ? std::optional<std::string_view>(group_by_text(*preferences.group_by))
                                            : std::nullopt);
  object.text_field("orderBy", order_by_text(preferences.order_by));
  object.bool_field("showVariations", preferences.show_variations);
  object.text_list_field("collapsedGroups", preferences.collapsed_groups);
  object.int_list_field("expandedPromptIds", preferences.expanded_prompt_ids);
}

void write_record_json(std::string& out, const LibrarySnapshot& snapshot) {
  JsonObjectWriter object(out);
  write_record_list(object.key("promptTypes"), snapshot.prompt_types);
  write_record_list(object.key("banks"), snapshot.banks);
  write_record_list(object.key("tags"), snapshot.tags);
  write_record_list(object.key("prompts"), snapshot.prompts);
  write_record_list(object.key("sharedBlocks"), snapshot.shared_blocks);
  write_record_json(object.key("preferences"), snapshot.preferences);
}

std::string write_library_json(const LibrarySnapshot& snapshot) {
  std::string out;
  out.reserve(kInitialCapacity);
  write_record_json(out, snapshot);
  return out;
}

std::string write_change_result_json(ChangeResult&& result) {
  std::string out;
  out.reserve(kInitialCapacity);
  {
    JsonObjectWriter object(out);
    write_record_json(object.key("library"), result.library);
    object.optional_int_field("promptId", result.prompt_id);
  }
  return out;
}
void write_sorted_record_json(std::string& out, const BlockOption& option) {
  JsonObjectWriter object(out);
  object.bool_field("flagged", option.flagged);
  object.optional_int_field("id", option.id);
  object.text_field("name", option.name);
  object.text_field("text", option.text);
}

void write_sorted_record_json(std::string& out, const Block& block) {
  JsonObjectWriter object(out);
  write_sorted_block_members(object, block);
}

void write_sorted_record_json(std::string& out, const BlockUsage& usage) {
  JsonObjectWriter object(out);
  object.text_field("label", usage.label);
  object.int_field("promptId", usage.prompt_id);
}

void write_sorted_record_json(std::string& out, const SharedBlock& block) {
  JsonObjectWriter object(out);
  write_sorted_block_members(object, block.block);
  write_sorted_record_list(object.key("usedBy"), block.used_by);
}

}  // namespace qs
