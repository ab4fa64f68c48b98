/*
 * Gives the ORDER BY text for prompts and repeats SQLite's lower() ordering in memory for blocks.
 * sort_blocks compares keys through compare_sql_lower, which folds single bytes with ascii_lower
 * as sql_trim_lower does, so the in-memory results can match those of SQL.
 */
#include "library/list_orders.h"

#include "composition/unicode_text.h"

#include <algorithm>

namespace qs::list_order {

std::string_view prompts(OrderBy order) {
  switch (order) {
    case OrderBy::Recent: return "p.last_copied_at DESC,p.created_at DESC,p.id DESC";
    case OrderBy::Usage: return "p.copy_count DESC,p.created_at DESC,p.id DESC";
    case OrderBy::Name:
      // A prompt whose name is empty or only spaces sorts by its text instead.
      return "lower(CASE WHEN length(trim(p.name))>0 THEN p.name ELSE p.text END),p.created_at DESC,p.id DESC";
    case OrderBy::Date: break;
  }
  return "p.created_at DESC,p.id DESC";
}

void sort_blocks(std::span<Block> blocks) {
  std::ranges::sort(blocks, [](const Block& a, const Block& b) {
    const auto order = compare_sql_lower(a.key, b.key);
    // The sort is not stable, so equal keys need the id to get a fixed order.
    return order != 0 ? order < 0 : *a.id < *b.id;
  });
}

}  // namespace qs::list_order

namespace qs {

std::strong_ordering compare_sql_lower(std::string_view a, std::string_view b) {
  // BINARY collation: unsigned bytes, a prefix first.
  const auto lowered = [](char c) { return static_cast<unsigned char>(ascii_lower(c)); };
  return std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end(),
                                                [&](char x, char y) { return lowered(x) <=> lowered(y); });
}

std::string sql_trim_lower(std::string_view text) {
  const std::size_t begin = text.find_first_not_of(' ');
  // Without this return, substr would throw for a text of spaces alone.
  if (begin == std::string_view::npos) return {};
  std::string folded(text.substr(begin, text.find_last_not_of(' ') + 1 - begin));
  for (char& c : folded) c = ascii_lower(c);
  return folded;
}

}  // namespace qs
