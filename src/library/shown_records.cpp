#include "library/shown_records.h"

#include "composition/unicode_text.h"
#include "library/change_steps.h"

namespace qs {

LibResult<bool> holds_prompt(Connection& connection, std::int64_t id, const std::optional<std::string>& created_at) {
  const std::optional<std::string> stored =
      QS_TRY(connection.query_optional_text("SELECT created_at FROM prompts WHERE id=?1", id));
  return stored && (!created_at || to_valid_utf8(*stored) == *created_at);
}

LibResult<void> require_prompt(Connection& connection, std::int64_t id, const std::optional<std::string>& created_at) {
  if (!QS_TRY(holds_prompt(connection, id, created_at))) return invalid(std::string(kItemGone));
  return {};
}

LibResult<void> require_shown_name(Connection& connection, NamedTable table, std::int64_t id,
                                   const std::optional<std::string>& shown_name) {
  if (!shown_name) return {};
  const std::optional<std::string> stored = QS_TRY(connection.query_optional_text(
      table == NamedTable::Banks ? "SELECT name FROM banks WHERE id=?1" : "SELECT name FROM tags WHERE id=?1", id));
  if (!stored || to_valid_utf8(*stored) != *shown_name) return invalid(std::string(kItemGone));
  return {};
}

}  // namespace qs
