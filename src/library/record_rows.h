// The rows of the library's records as every reading takes them, in the lists' orders.
#pragma once

#include "library/library_error.h"
#include "library/records.h"
#include "library/sqlite.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace qs {

// The stored preferences row, its values checked in the fixed order; the side lists are not read.
LibResult<Preferences> read_stored_preferences(Connection& connection);
// Every bank and tag with its number of prompts, and every prompt type.
LibResult<std::vector<Bank>> read_banks(Connection& connection);
LibResult<std::vector<Tag>> read_tags(Connection& connection);
LibResult<std::vector<PromptType>> read_prompt_types(Connection& connection);
// The columns of a prompt's row, for "SELECT <these> FROM prompts p ...", and the Prompt they
// fill; its lists stay empty.
inline constexpr std::string_view kPromptColumns =
    "SELECT p.id,p.bank_id,p.name,p.text,p.prompt_type_id,p.flagged,p.copy_count,p.created_at,p.updated_at";
LibResult<Prompt> read_prompt_row(const Statement& statement);
// The first column of every row, as ids.
LibResult<std::vector<std::int64_t>> read_ids(Connection& connection, std::string_view sql);

}  // namespace qs
