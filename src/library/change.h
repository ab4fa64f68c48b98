// One edit of the library: 26 kinds, each a small record of named fields.
#pragma once

#include "library/records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qs {

// What the page's prompt editor opened: the version its save is merged with, field by field.
struct OpenedPrompt {
  std::optional<PromptVersion> prompt;    // none for a new prompt
  std::optional<std::string> created_at;  // the prompt's, telling it from a later one of its id
  std::vector<Block> shared_blocks;       // the library's shared blocks the draft edits, as it took them
  // The ids of the prompt's tags, one for each of its tag names: a tag renamed since is the same tag.
  std::vector<std::int64_t> tag_ids;
};

namespace change {

struct CreateBank {
  std::string name;
};
// The page alone sends with a bank's or a tag's id the name it showed: names are unique, so a
// record made later under a deleted one's id shows another.
using ShownName = std::optional<std::string>;
// The page alone sends with the ids of prompts the creation time of each as it showed them, so
// that a prompt made later under a deleted one's id counts as gone.
using ShownCreation = std::optional<std::vector<std::string>>;
using ShownIds = std::optional<std::vector<std::int64_t>>;

struct RenameBank {
  std::int64_t id = 0;
  std::string name;
  ShownName shown_name = std::nullopt;
};
// A deletion of a bank or a tag from the page also carries what its question said it reaches: the
// number of prompts, and those of them that the page held, by id and creation time. One that would
// now reach a prompt beyond them is refused.
struct DeleteBank {
  std::int64_t id = 0;
  ShownName shown_name = std::nullopt;
  std::optional<std::int64_t> prompt_count = std::nullopt;
  ShownIds prompt_ids = std::nullopt;
  ShownCreation created_at = std::nullopt;
};
struct RenameTag {
  std::int64_t id = 0;
  std::string name;
  ShownName shown_name = std::nullopt;
};
struct DeleteTag {
  std::int64_t id = 0;
  ShownName shown_name = std::nullopt;
  std::optional<std::int64_t> prompt_count = std::nullopt;
  ShownIds prompt_ids = std::nullopt;
  ShownCreation created_at = std::nullopt;
};
struct SelectBank {
  std::optional<std::int64_t> id;
};
struct SelectPromptTypes {
  std::vector<std::int64_t> prompt_type_ids;
};
struct CreatePromptType {
  std::string name;
  std::string icon;
};
struct UpdatePromptType {
  std::int64_t id = 0;
  std::string name;
  std::string icon;
};
struct SetTheme {
  Theme theme = Theme::Light;
};
struct SetInterfaceScale {
  std::int64_t scale = 100;
};
struct SetViewMode {
  ViewMode view_mode = ViewMode::Use;
};
struct SetArrangement {
  std::optional<GroupBy> group_by;
  OrderBy order_by = OrderBy::Date;
};
struct SetShowVariations {
  bool enabled = false;
};
struct SetChoice {
  std::int64_t id = 0;
  std::int64_t option_id = 0;
  bool chosen = false;
  std::optional<std::string> created_at = std::nullopt;  // the page alone: the prompt's, as it showed it
  // The page alone: the option's text as it showed it, which tells the option from one made later
  // under its id (an option has no creation time).
  std::optional<std::string> option_text = std::nullopt;
};
struct SaveSharedBlock {
  Block block;
  // The page's shared block editor alone: the version it opened, merged as a prompt editor's is.
  std::optional<Block> opened;
};
struct DeleteSharedBlock {
  std::int64_t id = 0;
};
struct SetGroupCollapsed {
  std::string key;
  bool collapsed = false;
};
struct SetPromptExpanded {
  std::int64_t id = 0;
  bool expanded = false;
  std::optional<std::string> created_at = std::nullopt;  // the page alone: the prompt's, as it showed it
};
struct RecordCopy {
  std::int64_t id = 0;
  std::optional<std::string> created_at = std::nullopt;  // the page alone: the prompt's, as it showed it
};
struct SavePrompt {
  std::optional<std::int64_t> id;  // none saves a new prompt
  std::int64_t bank_id = 0;
  std::optional<std::int64_t> prompt_type_id;
  bool flagged = false;
  std::string name;
  std::string text;
  std::vector<Block> blocks;
  std::vector<std::string> tag_names;
  // The page's prompt editor alone: the draft is merged with what the editor opened and what the
  // library holds now, and stored only when no field was changed on both sides.
  std::optional<OpenedPrompt> opened;
};
struct DeletePrompts {
  std::vector<std::int64_t> ids;
  ShownCreation created_at = std::nullopt;
};
struct MovePrompts {
  std::vector<std::int64_t> ids;
  std::int64_t bank_id = 0;
  ShownCreation created_at = std::nullopt;
  ShownName bank_name = std::nullopt;
};
struct SetPromptsType {
  std::vector<std::int64_t> ids;
  std::optional<std::int64_t> prompt_type_id;
  ShownCreation created_at = std::nullopt;
};
struct TagPrompts {
  std::vector<std::int64_t> ids;
  std::string tag_name;
  ShownCreation created_at = std::nullopt;
};
struct UntagPrompts {
  std::vector<std::int64_t> ids;
  std::int64_t tag_id = 0;
  ShownCreation created_at = std::nullopt;
  ShownName tag_name = std::nullopt;
};

}  // namespace change

// What applying one change answers besides the library: the saved prompt's id (savePrompt alone
// has one), or for an editor's save that stored nothing, the fields both sides changed.
struct ChangeOutcome {
  std::optional<std::int64_t> prompt_id;
  std::optional<SaveConflict> conflict;
};

// Whether the stored bank and prompt-type selection follows an edit: the desktop's changes move
// it, the command line's do not.
enum class FollowSelection { No, Yes };

// The alternatives stand in the order of the kinds' declaration, which the JSON reader's messages use.
using Change = std::variant<change::CreateBank, change::RenameBank, change::DeleteBank, change::RenameTag,
                            change::DeleteTag, change::SelectBank, change::SelectPromptTypes, change::CreatePromptType,
                            change::UpdatePromptType, change::SetTheme, change::SetInterfaceScale, change::SetViewMode,
                            change::SetArrangement, change::SetShowVariations, change::SetChoice,
                            change::SaveSharedBlock, change::DeleteSharedBlock, change::SetGroupCollapsed,
                            change::SetPromptExpanded, change::RecordCopy, change::SavePrompt, change::DeletePrompts,
                            change::MovePrompts, change::SetPromptsType, change::TagPrompts, change::UntagPrompts>;

}  // namespace qs
