#include "library/change_steps.h"

#include "composition/unicode_text.h"

#include <algorithm>
#include <string>

namespace qs {

LibResult<void> require_one_changed_row(const Connection& connection) {
  if (connection.changes() != 1) return invalid(std::string(kItemGone));
  return {};
}

LibResult<std::string_view> trimmed_name(std::string_view name) {
  const std::string_view trimmed = trim(name);
  if (trimmed.empty()) return invalid(std::string(kEnterAName));
  return trimmed;
}

LibResult<void> select_bank(Connection& connection, std::optional<std::int64_t> bank_id) {
  return connection.run("UPDATE preferences SET bank_id=?1 WHERE id=1", bank_id);
}

LibResult<void> follow_type_selection(Connection& connection, std::optional<std::int64_t> prompt_type_id) {
  return connection.run(
      "DELETE FROM preference_prompt_types\n"
      "WHERE ?1 IS NULL\n"
      "OR NOT EXISTS (\n"
      "    SELECT 1 FROM preference_prompt_types\n"
      "    WHERE prompt_type_id=?1\n"
      ")",
      prompt_type_id);
}

LibResult<void> follow_bank_selection(Connection& connection, std::int64_t bank_id) {
  return connection.run("UPDATE preferences SET bank_id=?1 WHERE bank_id IS NOT NULL AND bank_id<>?1", bank_id);
}

LibResult<void> delete_orphan_tags(Connection& connection) {
  return connection.run("DELETE FROM tags WHERE id NOT IN (SELECT tag_id FROM prompt_tags)");
}

LibResult<std::optional<std::int64_t>> find_tag_id(Connection& connection, std::string_view trimmed_name) {
  return connection.query_optional_int64("SELECT id FROM tags WHERE name=?1 COLLATE NOCASE", trimmed_name);
}

LibResult<std::int64_t> count_tags(Connection& connection) {
  return connection.query_int64("SELECT COUNT(*) FROM tags");
}

LibResult<void> touch_prompt(Connection& connection, std::int64_t prompt_id) {
  return connection.run("UPDATE prompts SET updated_at=strftime('%Y-%m-%dT%H:%M:%fZ','now') WHERE id=?1", prompt_id);
}

std::vector<std::int64_t> sorted_distinct_ids(std::vector<std::int64_t> ids) {
  std::ranges::sort(ids);
  const auto repeats = std::ranges::unique(ids);
  ids.erase(repeats.begin(), repeats.end());
  return ids;
}

}  // namespace qs
