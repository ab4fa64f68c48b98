#include "library/shown_records.h"

#include "composition/unicode_text.h"
#include "library/change_steps.h"

#include <span>
#include <string_view>
#include <unordered_map>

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

LibResult<void> require_shown_reach(Connection& connection, NamedTable table, std::int64_t id,
                                    std::optional<std::int64_t> prompt_count,
                                    const std::optional<std::vector<std::int64_t>>& prompt_ids,
                                    const std::optional<std::vector<std::string>>& created_at) {
  if (!prompt_count) return {};
  const std::span<const std::int64_t> ids = prompt_ids ? std::span(*prompt_ids) : std::span<const std::int64_t>();
  const std::span<const std::string> times = created_at ? std::span(*created_at) : std::span<const std::string>();
  if (ids.size() != times.size()) return invalid("Each prompt shown needs the time it was made.");
  std::unordered_map<std::int64_t, std::string_view> held;
  for (std::size_t i = 0; i < ids.size(); ++i) held.emplace(ids[i], times[i]);

  Statement reached = QS_TRY(connection.prepare(
      table == NamedTable::Banks
          ? "SELECT id,created_at FROM prompts WHERE bank_id=?1"
          : "SELECT p.id,p.created_at FROM prompt_tags t JOIN prompts p ON p.id=t.prompt_id WHERE t.tag_id=?1"));
  QS_TRY(reached.bind_all(id));
  std::int64_t not_held = 0;
  while (QS_TRY(reached.step())) {
    const auto found = held.find(QS_TRY(reached.int64(0)));
    if (found == held.end() || to_valid_utf8(QS_TRY(reached.text_view(1))) != found->second) ++not_held;
  }
  if (not_held <= *prompt_count - static_cast<std::int64_t>(held.size())) return {};
  return invalid(table == NamedTable::Banks ? "This bank now holds prompts you were not asked about."
                                            : "This tag is now on prompts you were not asked about.");
}

}  // namespace qs
