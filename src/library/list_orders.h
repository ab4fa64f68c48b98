// The order of every list that the readings give, each defined once. Statements that read a list
// name its table by the alias the order uses: banks b, tags g, prompt types ty, prompts p, blocks
// k, block options o, block choices c.
#pragma once

#include "composition/block.h"
#include "library/records.h"

#include <compare>
#include <span>
#include <string>
#include <string_view>

namespace qs::list_order {

// By name under the column's NOCASE collation, then id.
inline constexpr std::string_view kBanks = "b.name,b.id";
// By SQLite's lower of the name, then id.
inline constexpr std::string_view kTags = "lower(g.name),g.id";
inline constexpr std::string_view kPromptTypes = "ty.position,ty.id";
// Shared blocks first, then own blocks; each by SQLite's lower of the key, then id.
inline constexpr std::string_view kBlocks = "k.prompt_id IS NOT NULL,lower(k.key),k.id";
inline constexpr std::string_view kOptions = "o.block_id,o.position";
inline constexpr std::string_view kChoices = "c.option_id";
// The stored prompt order.
std::string_view prompts(OrderBy order);

// kBlocks' order within one owner, for a read that takes the rows unsorted; every block has an id.
void sort_blocks(std::span<Block> blocks);

}  // namespace qs::list_order

namespace qs {

// SQLite's built-in lower(trim()): spaces dropped from both ends, then the letters A to Z lowered,
// every other byte kept.
std::string sql_trim_lower(std::string_view text);
// The order of SQLite's lower(a) and lower(b) under its BINARY collation.
std::strong_ordering compare_sql_lower(std::string_view a, std::string_view b);

}  // namespace qs
