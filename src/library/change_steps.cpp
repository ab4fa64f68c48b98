#include "library/change_steps.h"

#include <algorithm>

namespace qs {

LibResult<void> select_created_bank(Connection& connection, std::int64_t bank_id) {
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
  Statement statement = QS_TRY(connection.prepare("SELECT id FROM tags WHERE name=?1 COLLATE NOCASE"));
  QS_TRY(statement.bind_all(trimmed_name));
  if (!QS_TRY(statement.step())) return std::optional<std::int64_t>();
  return std::optional<std::int64_t>(QS_TRY(statement.int64(0)));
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
