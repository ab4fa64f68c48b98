// The records in which the store hands the library to its callers. Plain values: nothing here
// refers to the database.
#pragma once

#include "composition/block.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qs {

enum class Theme { Light, Dark };
enum class ViewMode { Use, Manage };
enum class OrderBy { Date, Recent, Usage, Name };
enum class GroupBy { Type };  // always held as std::optional: absent means no grouping
// The fields of an editor's save, as its merge tells them apart: the prompt's, an own block's (by
// key: whether it is there at all, its mode, its options) and a shared block's (by id).
enum class EditorField { Name, Text, Bank, PromptType, Flagged, Block, Key, Mode, Options };

// The texts that stand for each value in JSON and in the database, each table in the order in
// which messages list the texts.
template <typename E, std::size_t N>
using EnumTexts = std::array<std::pair<E, std::string_view>, N>;
inline constexpr EnumTexts<BlockMode, 3> kBlockModeTexts{
    {{BlockMode::One, "one"}, {BlockMode::Many, "many"}, {BlockMode::Fixed, "fixed"}}};
inline constexpr EnumTexts<Theme, 2> kThemeTexts{{{Theme::Light, "light"}, {Theme::Dark, "dark"}}};
inline constexpr EnumTexts<ViewMode, 2> kViewModeTexts{{{ViewMode::Use, "use"}, {ViewMode::Manage, "manage"}}};
inline constexpr EnumTexts<OrderBy, 4> kOrderByTexts{
    {{OrderBy::Date, "date"}, {OrderBy::Recent, "recent"}, {OrderBy::Usage, "usage"}, {OrderBy::Name, "name"}}};
inline constexpr EnumTexts<GroupBy, 1> kGroupByTexts{{{GroupBy::Type, "type"}}};
inline constexpr EnumTexts<EditorField, 9> kEditorFieldTexts{{{EditorField::Name, "name"},
                                                              {EditorField::Text, "text"},
                                                              {EditorField::Bank, "bankId"},
                                                              {EditorField::PromptType, "promptTypeId"},
                                                              {EditorField::Flagged, "flagged"},
                                                              {EditorField::Block, "block"},
                                                              {EditorField::Key, "key"},
                                                              {EditorField::Mode, "mode"},
                                                              {EditorField::Options, "options"}}};

std::string_view block_mode_text(BlockMode mode);
std::string_view theme_text(Theme theme);
std::string_view view_mode_text(ViewMode mode);
std::string_view order_by_text(OrderBy order);
std::string_view group_by_text(GroupBy group);
std::string_view editor_field_text(EditorField field);

// Exact matches of those texts; anything else is none.
std::optional<BlockMode> parse_block_mode(std::string_view text);
std::optional<Theme> parse_theme(std::string_view text);
std::optional<ViewMode> parse_view_mode(std::string_view text);
std::optional<OrderBy> parse_order_by(std::string_view text);
std::optional<GroupBy> parse_group_by(std::string_view text);

// The interface sizes a library may store: 80 to 120 percent in steps of 10.
bool is_allowed_interface_scale(std::int64_t scale);

struct BlockUsage {
  std::int64_t prompt_id = 0;
  std::string label;
  bool operator==(const BlockUsage&) const = default;
};

// A shared block (its `shared` is true) with the prompts that use it.
struct SharedBlock {
  Block block;
  std::vector<BlockUsage> used_by;
  bool operator==(const SharedBlock&) const = default;
};

struct PromptType {
  std::int64_t id = 0;
  std::string name;
  std::string icon;
  bool operator==(const PromptType&) const = default;
};

// Banks and tags share one shape: the count is over the whole library.
struct NamedCount {
  std::int64_t id = 0;
  std::string name;
  std::int64_t prompt_count = 0;
  bool operator==(const NamedCount&) const = default;
};
using Bank = NamedCount;
using Tag = NamedCount;

struct Prompt {
  std::int64_t id = 0;
  std::int64_t bank_id = 0;
  std::string name;
  std::string text;
  std::vector<Block> blocks;  // own blocks
  std::vector<std::int64_t> used_block_ids;
  std::vector<std::int64_t> chosen_option_ids;
  std::string composed;
  std::vector<std::int64_t> tag_ids;
  std::optional<std::int64_t> prompt_type_id;
  bool flagged = false;
  std::int64_t copy_count = 0;
  std::string created_at;
  std::string updated_at;
  bool operator==(const Prompt&) const = default;
};

struct Preferences {
  std::optional<std::int64_t> bank_id;
  std::vector<std::int64_t> prompt_type_ids;
  Theme theme = Theme::Light;
  std::int64_t interface_scale = 100;
  ViewMode view_mode = ViewMode::Use;
  std::optional<GroupBy> group_by;
  OrderBy order_by = OrderBy::Date;
  bool show_variations = false;
  std::vector<std::string> collapsed_groups;
  std::vector<std::int64_t> expanded_prompt_ids;
  bool operator==(const Preferences&) const = default;
};

struct LibrarySnapshot {
  std::vector<PromptType> prompt_types;
  std::vector<Bank> banks;
  std::vector<Tag> tags;
  std::vector<Prompt> prompts;
  std::vector<SharedBlock> shared_blocks;
  Preferences preferences;
  bool operator==(const LibrarySnapshot&) const = default;
};

// What the page's prompt editor shows of a stored prompt: the fields it edits, not its copies,
// choices or copy order.
struct PromptVersion {
  std::int64_t bank_id = 0;
  std::optional<std::int64_t> prompt_type_id;
  bool flagged = false;
  std::string name;
  std::string text;
  std::vector<Block> blocks;  // its own blocks, in the stored order
  std::vector<std::string> tag_names;
  bool operator==(const PromptVersion&) const = default;
};

struct ConflictField {
  EditorField field = EditorField::Name;
  std::optional<std::string> block_key;  // an own block's field: its key as the editor opened it
  std::optional<std::int64_t> block_id;  // a shared block's field
  bool operator==(const ConflictField&) const = default;
};

// An editor's save that stored nothing: fields that the editor and another program both changed,
// to different values, and what the library holds now of what the editor opened.
struct SaveConflict {
  std::vector<ConflictField> fields;
  std::optional<PromptVersion> prompt;  // a prompt editor's save: the stored prompt
  std::vector<Block> shared_blocks;     // the stored shared blocks that the save edits
  bool operator==(const SaveConflict&) const = default;
};

struct ChangeResult {
  // None for an editor's save that met a conflict: nothing changed, and the answer stays small.
  std::optional<LibrarySnapshot> library;
  std::optional<std::int64_t> prompt_id;                // set by savePrompt alone
  std::optional<SaveConflict> conflict = std::nullopt;  // an editor's save that was not stored
};

}  // namespace qs
