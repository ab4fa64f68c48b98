#include "library/json_output.h"

#include <algorithm>
#include <array>
#include <concepts>

namespace qs {

namespace {

constexpr std::size_t kInitialCapacity = 128;

// A member by the type of its value.
void write_member(JsonObjectWriter& object, std::string_view key, std::int64_t value, KeyOrder) {
  object.int_field(key, value);
}
void write_member(JsonObjectWriter& object, std::string_view key, std::optional<std::int64_t> value, KeyOrder) {
  object.optional_int_field(key, value);
}
void write_member(JsonObjectWriter& object, std::string_view key, bool value, KeyOrder) {
  object.bool_field(key, value);
}
void write_member(JsonObjectWriter& object, std::string_view key, const std::string& text, KeyOrder) {
  object.text_field(key, text);
}
void write_member(JsonObjectWriter& object, std::string_view key, const std::vector<std::int64_t>& values, KeyOrder) {
  object.int_list_field(key, values);
}
void write_member(JsonObjectWriter& object, std::string_view key, const std::vector<std::string>& texts, KeyOrder) {
  object.text_list_field(key, texts);
}
void write_member(JsonObjectWriter& object, std::string_view key, BlockMode mode, KeyOrder) {
  object.text_field(key, block_mode_text(mode));
}
void write_member(JsonObjectWriter& object, std::string_view key, Theme theme, KeyOrder) {
  object.text_field(key, theme_text(theme));
}
void write_member(JsonObjectWriter& object, std::string_view key, ViewMode mode, KeyOrder) {
  object.text_field(key, view_mode_text(mode));
}
void write_member(JsonObjectWriter& object, std::string_view key, OrderBy order_by, KeyOrder) {
  object.text_field(key, order_by_text(order_by));
}
void write_member(JsonObjectWriter& object, std::string_view key, std::optional<GroupBy> group_by, KeyOrder) {
  object.optional_text_field(key, group_by ? std::optional(group_by_text(*group_by)) : std::nullopt);
}

template <typename Record>
void write_member(JsonObjectWriter& object, std::string_view key, const std::vector<Record>& records, KeyOrder order) {
  write_records_json(object.key(key), records, order);
}

// A member that is a record of its own.
template <typename Record>
  requires requires(std::string& out, const Record& record) { write_record_json(out, record, KeyOrder::Record); }
void write_member(JsonObjectWriter& object, std::string_view key, const Record& record, KeyOrder order) {
  write_record_json(object.key(key), record, order);
}

// A member of a record's JSON form: its key, and its value, borrowed from the record, with the
// writer of the value's type.
struct JsonMember {
  std::string_view key;
  const void* value = nullptr;
  void (*write)(JsonObjectWriter& object, std::string_view key, const void* value, KeyOrder order) = nullptr;
};

template <typename T>
JsonMember member(std::string_view key, const T& value) {
  return {key, &value, [](JsonObjectWriter& object, std::string_view key, const void* value, KeyOrder order) {
            write_member(object, key, *static_cast<const T*>(value), order);
          }};
}
// A member borrows its value, which a temporary would not outlive.
template <typename T>
JsonMember member(std::string_view key, const T&& value) = delete;

// Writes the members, given in the record's field order, as one object.
template <std::size_t N>
void write_members(std::string& out, KeyOrder order, std::array<JsonMember, N> members) {
  if (order == KeyOrder::Sorted) std::ranges::sort(members, {}, &JsonMember::key);
  JsonObjectWriter object(out);
  for (const JsonMember& entry : members) entry.write(object, entry.key, entry.value, order);
  object.close();
}

// A block's members, followed by `more`: a shared block's form is a block's with "usedBy".
template <std::same_as<JsonMember>... More>
std::array<JsonMember, 5 + sizeof...(More)> block_members(const Block& block, More... more) {
  return {member("id", block.id), member("key", block.key), member("mode", block.mode), member("shared", block.shared),
          member("options", block.options), more...};
}

}  // namespace

void write_record_json(std::string& out, const BlockOption& option, KeyOrder order) {
  write_members(out, order, std::array{member("id", option.id), member("name", option.name),
                                       member("text", option.text), member("flagged", option.flagged)});
}

void write_record_json(std::string& out, const Block& block, KeyOrder order) {
  write_members(out, order, block_members(block));
}

void write_record_json(std::string& out, const BlockUsage& usage, KeyOrder order) {
  write_members(out, order, std::array{member("promptId", usage.prompt_id), member("label", usage.label)});
}

void write_record_json(std::string& out, const SharedBlock& block, KeyOrder order) {
  write_members(out, order, block_members(block.block, member("usedBy", block.used_by)));
}

void write_record_json(std::string& out, const PromptType& type, KeyOrder order) {
  write_members(out, order, std::array{member("id", type.id), member("name", type.name), member("icon", type.icon)});
}

void write_record_json(std::string& out, const NamedCount& bank_or_tag, KeyOrder order) {
  write_members(out, order, std::array{member("id", bank_or_tag.id), member("name", bank_or_tag.name),
                                       member("promptCount", bank_or_tag.prompt_count)});
}

void write_record_json(std::string& out, const Prompt& prompt, KeyOrder order) {
  write_members(out, order,
                std::array{member("id", prompt.id), member("bankId", prompt.bank_id), member("name", prompt.name),
                           member("text", prompt.text), member("blocks", prompt.blocks),
                           member("usedBlockIds", prompt.used_block_ids),
                           member("chosenOptionIds", prompt.chosen_option_ids), member("composed", prompt.composed),
                           member("tagIds", prompt.tag_ids), member("promptTypeId", prompt.prompt_type_id),
                           member("flagged", prompt.flagged), member("copyCount", prompt.copy_count),
                           member("createdAt", prompt.created_at), member("updatedAt", prompt.updated_at)});
}

void write_record_json(std::string& out, const Preferences& preferences, KeyOrder order) {
  write_members(out, order,
                std::array{member("bankId", preferences.bank_id), member("promptTypeIds", preferences.prompt_type_ids),
                           member("theme", preferences.theme), member("interfaceScale", preferences.interface_scale),
                           member("viewMode", preferences.view_mode), member("groupBy", preferences.group_by),
                           member("orderBy", preferences.order_by),
                           member("showVariations", preferences.show_variations),
                           member("collapsedGroups", preferences.collapsed_groups),
                           member("expandedPromptIds", preferences.expanded_prompt_ids)});
}

void write_record_json(std::string& out, const LibrarySnapshot& snapshot, KeyOrder order) {
  write_members(out, order,
                std::array{member("promptTypes", snapshot.prompt_types), member("banks", snapshot.banks),
                           member("tags", snapshot.tags), member("prompts", snapshot.prompts),
                           member("sharedBlocks", snapshot.shared_blocks),
                           member("preferences", snapshot.preferences)});
}

std::string write_library_json(const LibrarySnapshot& snapshot) {
  std::string out;
  out.reserve(kInitialCapacity);
  write_record_json(out, snapshot, KeyOrder::Record);
  return out;
}

std::string write_change_result_json(ChangeResult&& result) {
  std::string out;
  out.reserve(kInitialCapacity);
  write_members(out, KeyOrder::Record,
                std::array{member("library", result.library), member("promptId", result.prompt_id)});
  return out;
}

}  // namespace qs
