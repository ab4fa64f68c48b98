#include "library/prompt_read.h"

#include "composition/block_keys.h"
#include "library/block_rows.h"
#include "library/list_orders.h"
#include "library/prompt_completion.h"
#include "library/record_rows.h"

#include <utility>

namespace qs {

LibResult<std::optional<PromptReading>> read_prompt(Connection& connection, std::int64_t id) {
  QS_TRY(read_stored_preferences(connection));
  PromptReading reading;
  Prompt& prompt = reading.prompt;
  {
    Statement row = QS_TRY(connection.prepare(std::string(kPromptColumns) + " FROM prompts p WHERE p.id=?1"));
    QS_TRY(row.bind_all(id));
    if (!QS_TRY(row.step())) return std::optional<PromptReading>();
    prompt = QS_TRY(read_prompt_row(row));
  }
  for (OwnedBlock& owned : QS_TRY(read_shared_and_own_blocks(connection, id))) {
    (owned.prompt_id ? prompt.blocks : reading.shared_blocks).push_back(std::move(owned.block));
  }
  {
    Statement choices = QS_TRY(connection.prepare(
        "SELECT c.option_id FROM block_choices c WHERE c.prompt_id=?1 ORDER BY " + std::string(list_order::kChoices)));
    QS_TRY(choices.bind_all(id));
    while (QS_TRY(choices.step())) prompt.chosen_option_ids.push_back(QS_TRY(choices.int64(0)));
  }
  {
    Statement tags = QS_TRY(connection.prepare(
        "SELECT g.id,g.name FROM prompt_tags pt JOIN tags g ON g.id=pt.tag_id WHERE pt.prompt_id=?1\n"
        "ORDER BY " +
        std::string(list_order::kTags)));
    QS_TRY(tags.bind_all(id));
    while (QS_TRY(tags.step())) {
      prompt.tag_ids.push_back(QS_TRY(tags.int64(0)));
      reading.tag_names.push_back(QS_TRY(tags.text(1)));
    }
  }
  reading.bank_name = QS_TRY(connection.query_optional_text("SELECT name FROM banks WHERE id=?1", prompt.bank_id));
  if (prompt.prompt_type_id) {
    reading.type_name =
        QS_TRY(connection.query_optional_text("SELECT name FROM prompt_types WHERE id=?1", *prompt.prompt_type_id));
  }
  complete_prompt(prompt, marker_keys(prompt.text), reading.shared_blocks);
  return std::optional<PromptReading>(std::move(reading));
}

}  // namespace qs
