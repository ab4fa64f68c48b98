// Telling a record the page showed from a later one under its id: SQLite gives the id of the
// newest row again once it is deleted, so the page names its prompts by id and creation time, and
// its banks and tags by id and name (names are unique).
#pragma once

#include "library/library_error.h"
#include "library/sqlite.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qs {

// Whether the library holds the prompt of `id` made at `created_at` (as the snapshot writes it);
// without a time, any prompt of that id.
LibResult<bool> holds_prompt(Connection& connection, std::int64_t id, const std::optional<std::string>& created_at);

// The same, refused with "This item no longer exists. Reload the library." when it does not.
LibResult<void> require_prompt(Connection& connection, std::int64_t id, const std::optional<std::string>& created_at);

enum class NamedTable { Banks, Tags };

// Refused as above unless the bank or tag of `id` has the name the page showed (none: any name).
LibResult<void> require_shown_name(Connection& connection, NamedTable table, std::int64_t id,
                                   const std::optional<std::string>& shown_name);

// Refused unless deleting the bank or tag of `id` reaches no prompt beyond those its question
// counted (none: any number): each prompt of the bank, or carrying the tag, must be one the page
// held (by id and creation time) or one of the rest of the count, which the page counted without
// holding them (its snapshot holds the prompts of its filter only).
LibResult<void> require_shown_reach(Connection& connection, NamedTable table, std::int64_t id,
                                    std::optional<std::int64_t> prompt_count,
                                    const std::optional<std::vector<std::int64_t>>& prompt_ids,
                                    const std::optional<std::vector<std::string>>& created_at);

}  // namespace qs
