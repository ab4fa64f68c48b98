#include "library/json_output.h"

#include "composition/unicode_text.h"

#include <charconv>
#include <cstdint>
#include <cstring>

namespace qs {

namespace {

constexpr std::size_t kInitialCapacity = 128;
constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

void write_escape(std::string& out, unsigned char byte) {
  switch (byte) {
    case '"': out.append("\\\""); return;
    case '\\': out.append("\\\\"); return;
    case '\b': out.append("\\b"); return;
    case '\t': out.append("\\t"); return;
    case '\n': out.append("\\n"); return;
    case '\f': out.append("\\f"); return;
    case '\r': out.append("\\r"); return;
    default: {
      constexpr char kHex[] = "0123456789abcdef";
      out.append("\\u00");
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0F]);
    }
  }
}

// Whether any of the eight bytes at `bytes` is one that write_json_string does more with than copy:
// below U+0020, a quotation mark, a backslash, or from 0x80 up. Each test is exact for "any byte".
bool has_special_byte(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHigh = 0x8080808080808080;
  const auto has_zero_byte = [](std::uint64_t v) { return (v - kOnes) & ~v & kHigh; };
  const std::uint64_t below_space = (word - kOnes * 0x20) & ~word & kHigh;
  return (below_space | has_zero_byte(word ^ (kOnes * '"')) | has_zero_byte(word ^ (kOnes * '\\')) | (word & kHigh)) != 0;
}

void write_int(std::string& out, std::int64_t value) {
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out.append(buffer, end);
}

void write_key(std::string& out, bool first, std::string_view key) {
  if (!first) out.push_back(',');
  write_json_string(out, key);
  out.push_back(':');
}

template <typename T>
void write_record_list_field(std::string& out, bool first, std::string_view key, const std::vector<T>& records) {
  write_key(out, first, key);
  out.push_back('[');
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (i > 0) out.push_back(',');
    write_record_json(out, records[i]);
  }
  out.push_back(']');
}

void write_enum_field(std::string& out, bool first, std::string_view key, std::string_view text) {
  write_key(out, first, key);
  write_json_string(out, text);
}

void write_optional_group_by_field(std::string& out, bool first, std::string_view key, std::optional<GroupBy> value) {
  if (value) return write_enum_field(out, first, key, group_by_text(*value));
  write_key(out, first, key);
  out.append("null");
}

// The five members that a shared block has in common with every block.
void write_block_members(std::string& out, const Block& block) {
  write_optional_int_field(out, true, "id", block.id);
  write_text_field(out, false, "key", block.key);
  write_enum_field(out, false, "mode", block_mode_text(block.mode));
  write_bool_field(out, false, "shared", block.shared);
  write_record_list_field(out, false, "options", block.options);
}

// Texts read from a file may be ill-formed; the tree forms must hold valid UTF-8 to be printed.
nlohmann::json text_value(std::string_view text) {
  return nlohmann::json(to_valid_utf8(text));
}

nlohmann::json optional_int_value(std::optional<std::int64_t> value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

void add_block_members(nlohmann::json& object, const Block& block) {
  object["id"] = optional_int_value(block.id);
  object["key"] = text_value(block.key);
  object["mode"] = to_json_value(block.mode);
  object["shared"] = block.shared;
  nlohmann::json options = nlohmann::json::array();
  for (const BlockOption& option : block.options) options.push_back(to_json_value(option));
  object["options"] = std::move(options);
}

}  // namespace

void write_json_string(std::string& out, std::string_view text) {
  out.push_back('"');
  std::size_t copied = 0;  // start of the stretch that is still to be copied as it is
  std::size_t i = 0;
  while (i < text.size()) {
    // Runs of plain bytes are passed over eight at a time.
    if (text.size() - i >= 8 && !has_special_byte(text.data() + i)) {
      i += 8;
      continue;
    }
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\') {
      ++i;
      continue;
    }
    if (byte >= 0x80) {
      const DecodedChar decoded = decode_utf8(text, i);
      if (decoded.valid) {
        i += decoded.length;
        continue;
      }
      out.append(text.substr(copied, i - copied));
      out.append(kReplacementUtf8);
      i += decoded.length;
    } else {
      out.append(text.substr(copied, i - copied));
      write_escape(out, byte);
      ++i;
    }
    copied = i;
  }
  out.append(text.substr(copied));
  out.push_back('"');
}

void write_int_field(std::string& out, bool first, std::string_view key, std::int64_t value) {
  write_key(out, first, key);
  write_int(out, value);
}

void write_optional_int_field(std::string& out, bool first, std::string_view key, std::optional<std::int64_t> value) {
  write_key(out, first, key);
  if (value) {
    write_int(out, *value);
  } else {
    out.append("null");
  }
}

void write_int_list_field(std::string& out, bool first, std::string_view key, std::span<const std::int64_t> values) {
  write_key(out, first, key);
  out.push_back('[');
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out.push_back(',');
    write_int(out, values[i]);
  }
  out.push_back(']');
}

void write_text_field(std::string& out, bool first, std::string_view key, std::string_view value) {
  write_key(out, first, key);
  write_json_string(out, value);
}

void write_text_list_field(std::string& out, bool first, std::string_view key, std::span<const std::string> values) {
  write_key(out, first, key);
  out.push_back('[');
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out.push_back(',');
    write_json_string(out, values[i]);
  }
  out.push_back(']');
}

void write_bool_field(std::string& out, bool first, std::string_view key, bool value) {
  write_key(out, first, key);
  out.append(value ? "true" : "false");
}

void write_record_json(std::string& out, const BlockOption& option) {
  out.push_back('{');
  write_optional_int_field(out, true, "id", option.id);
  write_text_field(out, false, "name", option.name);
  write_text_field(out, false, "text", option.text);
  write_bool_field(out, false, "flagged", option.flagged);
  out.push_back('}');
}

void write_record_json(std::string& out, const Block& block) {
  out.push_back('{');
  write_block_members(out, block);
  out.push_back('}');
}

void write_record_json(std::string& out, const BlockUsage& usage) {
  out.push_back('{');
  write_int_field(out, true, "promptId", usage.prompt_id);
  write_text_field(out, false, "label", usage.label);
  out.push_back('}');
}

void write_record_json(std::string& out, const SharedBlock& block) {
  out.push_back('{');
  write_block_members(out, block.block);
  write_record_list_field(out, false, "usedBy", block.used_by);
  out.push_back('}');
}

void write_record_json(std::string& out, const PromptType& type) {
  out.push_back('{');
  write_int_field(out, true, "id", type.id);
  write_text_field(out, false, "name", type.name);
  write_text_field(out, false, "icon", type.icon);
  out.push_back('}');
}

void write_record_json(std::string& out, const NamedCount& bank_or_tag) {
  out.push_back('{');
  write_int_field(out, true, "id", bank_or_tag.id);
  write_text_field(out, false, "name", bank_or_tag.name);
  write_int_field(out, false, "promptCount", bank_or_tag.prompt_count);
  out.push_back('}');
}

void write_record_json(std::string& out, const Prompt& prompt) {
  out.push_back('{');
  write_int_field(out, true, "id", prompt.id);
  write_int_field(out, false, "bankId", prompt.bank_id);
  write_text_field(out, false, "name", prompt.name);
  write_text_field(out, false, "text", prompt.text);
  write_record_list_field(out, false, "blocks", prompt.blocks);
  write_int_list_field(out, false, "usedBlockIds", prompt.used_block_ids);
  write_int_list_field(out, false, "chosenOptionIds", prompt.chosen_option_ids);
  write_text_field(out, false, "composed", prompt.composed);
  write_int_list_field(out, false, "tagIds", prompt.tag_ids);
  write_optional_int_field(out, false, "promptTypeId", prompt.prompt_type_id);
  write_bool_field(out, false, "flagged", prompt.flagged);
  write_int_field(out, false, "copyCount", prompt.copy_count);
  write_text_field(out, false, "createdAt", prompt.created_at);
  write_text_field(out, false, "updatedAt", prompt.updated_at);
  out.push_back('}');
}

void write_record_json(std::string& out, const Preferences& preferences) {
  out.push_back('{');
  write_optional_int_field(out, true, "bankId", preferences.bank_id);
  write_int_list_field(out, false, "promptTypeIds", preferences.prompt_type_ids);
  write_enum_field(out, false, "theme", theme_text(preferences.theme));
  write_int_field(out, false, "interfaceScale", preferences.interface_scale);
  write_enum_field(out, false, "viewMode", view_mode_text(preferences.view_mode));
  write_optional_group_by_field(out, false, "groupBy", preferences.group_by);
  write_enum_field(out, false, "orderBy", order_by_text(preferences.order_by));
  write_bool_field(out, false, "showVariations", preferences.show_variations);
  write_text_list_field(out, false, "collapsedGroups", preferences.collapsed_groups);
  write_int_list_field(out, false, "expandedPromptIds", preferences.expanded_prompt_ids);
  out.push_back('}');
}

void write_record_json(std::string& out, const LibrarySnapshot& snapshot) {
  out.push_back('{');
  write_record_list_field(out, true, "promptTypes", snapshot.prompt_types);
  write_record_list_field(out, false, "banks", snapshot.banks);
  write_record_list_field(out, false, "tags", snapshot.tags);
  write_record_list_field(out, false, "prompts", snapshot.prompts);
  write_record_list_field(out, false, "sharedBlocks", snapshot.shared_blocks);
  write_key(out, false, "preferences");
  write_record_json(out, snapshot.preferences);
  out.push_back('}');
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
  out.push_back('{');
  write_key(out, true, "library");
  write_record_json(out, result.library);
  write_optional_int_field(out, false, "promptId", result.prompt_id);
  out.push_back('}');
  return out;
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

}  // namespace qs
