#include "library/record_rows.h"

#include "library/list_orders.h"

#include <string>

namespace qs {

namespace {

LibResult<std::vector<NamedCount>> read_named_counts(Connection& connection, std::string_view sql) {
  return read_rows(connection, sql, [](const Statement& row) -> LibResult<NamedCount> {
    return NamedCount{QS_TRY(row.int64(0)), QS_TRY(row.text(1)), QS_TRY(row.int64(2))};
  });
}

}  // namespace

LibResult<Preferences> read_stored_preferences(Connection& connection) {
  Statement statement = QS_TRY(connection.prepare(
      "SELECT bank_id,theme,interface_scale,view_mode,group_by,order_by,show_variations FROM preferences WHERE id=1"));
  if (!QS_TRY(statement.step())) return no_rows_error();
  const std::optional<std::int64_t> bank_id = QS_TRY(statement.optional_int64(0));
  const std::string theme = QS_TRY(statement.text(1));
  const std::int64_t scale = QS_TRY(statement.int64(2));
  const std::string view_mode = QS_TRY(statement.text(3));
  const std::optional<std::string> group_by = QS_TRY(statement.optional_text(4));
  const std::string order_by = QS_TRY(statement.text(5));
  const bool show_variations = QS_TRY(statement.flag(6));

  Preferences preferences;
  preferences.bank_id = bank_id;
  preferences.interface_scale = scale;
  preferences.show_variations = show_variations;
  if (!is_allowed_interface_scale(scale)) {
    return invalid("The stored interface scale preference is invalid.");
  }
  const auto parsed_theme = parse_theme(theme);
  if (!parsed_theme) return invalid("The stored theme preference is invalid.");
  preferences.theme = *parsed_theme;
  const auto parsed_view = parse_view_mode(view_mode);
  if (!parsed_view) return invalid("The stored view mode preference is invalid.");
  preferences.view_mode = *parsed_view;
  if (group_by) {
    const auto parsed_group = parse_group_by(*group_by);
    if (!parsed_group) return invalid("The stored grouping preference is invalid.");
    preferences.group_by = *parsed_group;
  }
  const auto parsed_order = parse_order_by(order_by);
  if (!parsed_order) return invalid("The stored prompt order is invalid.");
  preferences.order_by = *parsed_order;
  return preferences;
}

LibResult<std::vector<PromptType>> read_prompt_types(Connection& connection) {
  return read_rows(
      connection, "SELECT ty.id,ty.name,ty.icon FROM prompt_types ty ORDER BY " + std::string(list_order::kPromptTypes),
      [](const Statement& row) -> LibResult<PromptType> {
        return PromptType{QS_TRY(row.int64(0)), QS_TRY(row.text(1)), QS_TRY(row.text(2))};
      });
}

LibResult<std::vector<Bank>> read_banks(Connection& connection) {
  return read_named_counts(
      connection,
      "SELECT b.id,b.name,COUNT(p.id) FROM banks b LEFT JOIN prompts p ON p.bank_id=b.id GROUP BY b.id "
      "ORDER BY " +
          std::string(list_order::kBanks));
}

LibResult<std::vector<Tag>> read_tags(Connection& connection) {
  return read_named_counts(connection,
                           "SELECT g.id,g.name,COUNT(pt.prompt_id)\n"
                           "FROM tags g\n"
                           "LEFT JOIN prompt_tags pt ON pt.tag_id=g.id\n"
                           "GROUP BY g.id\n"
                           "ORDER BY " +
                               std::string(list_order::kTags));
}

LibResult<Prompt> read_prompt_row(const Statement& statement) {
  Prompt prompt;
  prompt.id = QS_TRY(statement.int64(0));
  prompt.bank_id = QS_TRY(statement.int64(1));
  prompt.name = QS_TRY(statement.text(2));
  prompt.text = QS_TRY(statement.text(3));
  prompt.prompt_type_id = QS_TRY(statement.optional_int64(4));
  prompt.flagged = QS_TRY(statement.flag(5));
  prompt.copy_count = QS_TRY(statement.int64(6));
  prompt.created_at = QS_TRY(statement.text(7));
  prompt.updated_at = QS_TRY(statement.text(8));
  return prompt;
}

LibResult<std::vector<std::int64_t>> read_ids(Connection& connection, std::string_view sql) {
  return read_rows(connection, sql, [](const Statement& row) { return row.int64(0); });
}

}  // namespace qs
