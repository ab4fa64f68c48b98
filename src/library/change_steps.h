// Sentences and small steps that several kinds of change share. Each runs inside the change's
// transaction.
#pragma once

#include "library/library_error.h"
#include "library/sqlite.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qs {

inline constexpr std::string_view kEnterAName = "Enter a name.";
inline constexpr std::string_view kItemGone = "This item no longer exists. Reload the library.";
inline constexpr std::int64_t kMaxTags = 20;
inline constexpr std::int64_t kMaxPromptTypes = 10;

// A statement that changes one row by id must have changed exactly one.
LibResult<void> require_one_changed_row(const Connection& connection);
// The name without its surrounding white space; an empty one is refused.
LibResult<std::string_view> trimmed_name(std::string_view name);

// The selection steps; callers run them only when the selection follows the edit.
LibResult<void> select_bank(Connection& connection, std::optional<std::int64_t> bank_id);
LibResult<void> follow_type_selection(Connection& connection, std::optional<std::int64_t> prompt_type_id);
LibResult<void> follow_bank_selection(Connection& connection, std::int64_t bank_id);

LibResult<void> delete_orphan_tags(Connection& connection);
LibResult<std::optional<std::int64_t>> find_tag_id(Connection& connection, std::string_view trimmed_name);
LibResult<std::int64_t> count_tags(Connection& connection);
LibResult<void> touch_prompt(Connection& connection, std::int64_t prompt_id);

// A list of ids as changes work on it: ascending, each id once.
std::vector<std::int64_t> sorted_distinct_ids(std::vector<std::int64_t> ids);

}  // namespace qs
