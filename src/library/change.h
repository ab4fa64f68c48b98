// One edit of the library: 26 kinds, each a small record of named fields.
#pragma once

#include "library/records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qs {

namespace change {

struct CreateBank {
  std::string name;
};
struct RenameBank {
  std::int64_t id = 0;
  std::string name;
};
struct DeleteBank {
  std::int64_t id = 0;
};
struct RenameTag {
  std::int64_t id = 0;
  std::string name;
};
struct DeleteTag {
  std::int64_t id = 0;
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
};
struct SaveSharedBlock {
  Block block;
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
};
struct RecordCopy {
  std::int64_t id = 0;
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
};
struct DeletePrompts {
  std::vector<std::int64_t> ids;
};
struct MovePrompts {
  std::vector<std::int64_t> ids;
  std::int64_t bank_id = 0;
};
struct SetPromptsType {
  std::vector<std::int64_t> ids;
  std::optional<std::int64_t> prompt_type_id;
};
struct TagPrompts {
  std::vector<std::int64_t> ids;
  std::string tag_name;
};
struct UntagPrompts {
  std::vector<std::int64_t> ids;
  std::int64_t tag_id = 0;
};

}  // namespace change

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
