// The JSON forms of the library's records: the keys in the order the page reads them, and for
// blocks and their options, which are read too, which members input must hold.
#pragma once

#include "library/json_form.h"
#include "library/json_form_write.h"
#include "library/records.h"

namespace qs {

template <>
struct JsonFormOf<BlockOption> {
  static constexpr auto kForm = json_form(
      "BlockOption", member("id", &BlockOption::id, Required::No), member("name", &BlockOption::name, Required::No),
      member("text", &BlockOption::text), member("flagged", &BlockOption::flagged, Required::No));
};

template <>
struct JsonFormOf<Block> {
  static constexpr auto kForm = json_form("Block", member("id", &Block::id, Required::No), member("key", &Block::key),
                                          member("mode", &Block::mode), member("shared", &Block::shared, Required::No),
                                          member("options", &Block::options));
};

template <>
struct JsonFormOf<BlockUsage> {
  static constexpr auto kForm =
      json_form("BlockUsage", member("promptId", &BlockUsage::prompt_id), member("label", &BlockUsage::label));
};

// A block's members, then "usedBy".
template <>
struct JsonFormOf<SharedBlock> {
  static constexpr auto kForm = extended_form<JsonFormOf<Block>::kForm, &SharedBlock::block>(
      "SharedBlock", member("usedBy", &SharedBlock::used_by));
};

template <>
struct JsonFormOf<PromptType> {
  static constexpr auto kForm = json_form("PromptType", member("id", &PromptType::id),
                                          member("name", &PromptType::name), member("icon", &PromptType::icon));
};

// Banks and tags.
template <>
struct JsonFormOf<NamedCount> {
  static constexpr auto kForm =
      json_form("NamedCount", member("id", &NamedCount::id), member("name", &NamedCount::name),
                member("promptCount", &NamedCount::prompt_count));
};

template <>
struct JsonFormOf<Prompt> {
  static constexpr auto kForm = json_form(
      "Prompt", member("id", &Prompt::id), member("bankId", &Prompt::bank_id), member("name", &Prompt::name),
      member("text", &Prompt::text), member("blocks", &Prompt::blocks), member("usedBlockIds", &Prompt::used_block_ids),
      member("chosenOptionIds", &Prompt::chosen_option_ids), member("composed", &Prompt::composed),
      member("tagIds", &Prompt::tag_ids), member("promptTypeId", &Prompt::prompt_type_id),
      member("flagged", &Prompt::flagged), member("copyCount", &Prompt::copy_count),
      member("createdAt", &Prompt::created_at), member("updatedAt", &Prompt::updated_at));
};

template <>
struct JsonFormOf<Preferences> {
  static constexpr auto kForm = json_form(
      "Preferences", member("bankId", &Preferences::bank_id), member("promptTypeIds", &Preferences::prompt_type_ids),
      member("theme", &Preferences::theme), member("interfaceScale", &Preferences::interface_scale),
      member("viewMode", &Preferences::view_mode), member("groupBy", &Preferences::group_by),
      member("orderBy", &Preferences::order_by), member("showVariations", &Preferences::show_variations),
      member("collapsedGroups", &Preferences::collapsed_groups),
      member("expandedPromptIds", &Preferences::expanded_prompt_ids));
};

template <>
struct JsonFormOf<LibrarySnapshot> {
  static constexpr auto kForm =
      json_form("LibrarySnapshot", member("promptTypes", &LibrarySnapshot::prompt_types),
                member("banks", &LibrarySnapshot::banks), member("tags", &LibrarySnapshot::tags),
                member("prompts", &LibrarySnapshot::prompts), member("sharedBlocks", &LibrarySnapshot::shared_blocks),
                member("preferences", &LibrarySnapshot::preferences));
};

template <>
struct JsonFormOf<PromptVersion> {
  static constexpr auto kForm = json_form(
      "PromptVersion", member("bankId", &PromptVersion::bank_id),
      member("promptTypeId", &PromptVersion::prompt_type_id, Required::No), member("flagged", &PromptVersion::flagged),
      member("name", &PromptVersion::name), member("text", &PromptVersion::text),
      member("blocks", &PromptVersion::blocks), member("tagNames", &PromptVersion::tag_names));
};

template <>
struct JsonFormOf<ConflictField> {
  static constexpr auto kForm =
      json_form("ConflictField", member("field", &ConflictField::field), member("blockKey", &ConflictField::block_key),
                member("blockId", &ConflictField::block_id));
};

template <>
struct JsonFormOf<SaveConflict> {
  static constexpr auto kForm =
      json_form("SaveConflict", member("fields", &SaveConflict::fields), member("prompt", &SaveConflict::prompt),
                member("sharedBlocks", &SaveConflict::shared_blocks));
};

template <>
struct JsonFormOf<ChangeResult> {
  static constexpr auto kForm =
      json_form("ChangeResult", member("library", &ChangeResult::library), member("promptId", &ChangeResult::prompt_id),
                member("conflict", &ChangeResult::conflict));
};

}  // namespace qs
