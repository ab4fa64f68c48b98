#include "cli/cli_library.h"

#include "cli/cli_text.h"
#include "library/apply_change.h"
#include "library/snapshot_read.h"
#include "platform/text_result.h"

#include <utility>

namespace qs {

namespace {

TextResult<PromptReading> found_prompt(LibResult<std::optional<PromptReading>> reading, std::int64_t id) {
  std::optional<PromptReading> found = QS_TRY(with_display_text(std::move(reading)));
  if (!found) return std::unexpected(no_prompt_message(id));
  return std::move(*found);
}

// The whole library with every prompt, whatever the desktop's selection.
TextResult<LibrarySnapshot> load_cli_snapshot(Connection& connection) {
  return with_display_text(read_library_in_transaction(connection, PromptFilter::All));
}

std::vector<NamedId> names_of(const std::vector<NamedCount>& records) {
  std::vector<NamedId> names;
  names.reserve(records.size());
  for (const NamedCount& record : records) names.push_back(NamedId{record.id, record.name});
  return names;
}

}  // namespace

TextResult<LibraryOverview> load_cli_overview(Connection& connection) {
  return with_display_text(in_read_transaction(connection, [&] { return read_overview(connection); }));
}

TextResult<PromptList> load_cli_prompt_list(Connection& connection, ComposedTexts composed) {
  if (composed == ComposedTexts::Yes) {
    LibrarySnapshot snapshot = QS_TRY(load_cli_snapshot(connection));
    return PromptList{names_of(snapshot.banks), std::move(snapshot.prompt_types), names_of(snapshot.tags),
                      std::move(snapshot.prompts)};
  }
  return with_display_text(in_read_transaction(connection, [&] { return read_prompt_list(connection); }));
}

TextResult<PromptReading> load_cli_prompt(Connection& connection, std::int64_t id) {
  return found_prompt(in_read_transaction(connection, [&] { return read_prompt(connection, id); }), id);
}

TextResult<LibraryOverview> read_cli_overview(Connection& connection) {
  return with_display_text(read_overview(connection));
}

TextResult<PromptReading> read_cli_prompt(Connection& connection, std::int64_t id) {
  return found_prompt(read_prompt(connection, id), id);
}

TextResult<std::string> apply_cli_change(Connection& connection, const ChangeBuilder& build,
                                         const AnswerReader& answer) {
  Transaction transaction = QS_TRY(with_display_text(Transaction::begin(connection, Transaction::Kind::Immediate)));
  const Change change = QS_TRY(build());
  // The command line sends no editor's version, so nothing comes back as a conflict.
  const std::optional<std::int64_t> prompt_id =
      QS_TRY(with_display_text(run_change(connection, change, FollowSelection::No))).prompt_id;
  std::string text = QS_TRY(answer(prompt_id));
  QS_TRY(with_display_text(transaction.commit()));
  return text;
}

TextResult<std::string> apply_cli_change(Connection& connection, Change change, const AnswerReader& answer) {
  return apply_cli_change(
      connection, [&]() -> TextResult<Change> { return std::move(change); }, answer);
}

}  // namespace qs
