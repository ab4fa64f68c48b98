#include "cli/cli_library.h"

#include "cli/cli_text.h"
#include "library/apply_change.h"
#include "library/snapshot_read.h"

#include <utility>

namespace qs {

std::expected<LibraryOverview, std::string> load_cli_overview(Connection& connection) {
  auto overview = in_read_transaction(connection, [&] { return read_overview(connection); });
  if (!overview) return std::unexpected(display_text(overview.error()));
  return std::move(*overview);
}

namespace {

// The whole library with every prompt, whatever the desktop's selection.
std::expected<LibrarySnapshot, std::string> load_cli_snapshot(Connection& connection) {
  auto snapshot = read_library_in_transaction(connection, PromptFilter::All);
  if (!snapshot) return std::unexpected(display_text(snapshot.error()));
  return std::move(*snapshot);
}

std::vector<NamedId> names_of(const std::vector<NamedCount>& records) {
  std::vector<NamedId> names;
  names.reserve(records.size());
  for (const NamedCount& record : records) names.push_back(NamedId{record.id, record.name});
  return names;
}

}  // namespace

std::expected<PromptList, std::string> load_cli_prompt_list(Connection& connection, ComposedTexts composed) {
  if (composed == ComposedTexts::Yes) {
    LibrarySnapshot snapshot = QS_TRY(load_cli_snapshot(connection));
    return PromptList{names_of(snapshot.banks), std::move(snapshot.prompt_types), names_of(snapshot.tags),
                      std::move(snapshot.prompts)};
  }
  auto list = in_read_transaction(connection, [&] { return read_prompt_list(connection); });
  if (!list) return std::unexpected(display_text(list.error()));
  return std::move(*list);
}

std::expected<PromptReading, std::string> load_cli_prompt(Connection& connection, std::int64_t id) {
  auto reading = in_read_transaction(connection, [&] { return read_prompt(connection, id); });
  if (!reading) return std::unexpected(display_text(reading.error()));
  if (!*reading) return std::unexpected(no_prompt_message(id));
  return std::move(**reading);
}

std::expected<std::optional<std::int64_t>, std::string> apply_cli_change(Connection& connection,
                                                                         const ChangeBuilder& build) {
  auto begun = Transaction::begin(connection, Transaction::Kind::Immediate);
  if (!begun) return std::unexpected(display_text(begun.error()));
  Transaction transaction = std::move(*begun);
  const Change change = QS_TRY(build());
  auto prompt_id = run_change(connection, change, FollowSelection::No);
  if (!prompt_id) return std::unexpected(display_text(prompt_id.error()));
  if (auto committed = transaction.commit(); !committed) return std::unexpected(display_text(committed.error()));
  return *prompt_id;
}

std::expected<std::optional<std::int64_t>, std::string> apply_cli_change(Connection& connection, Change change) {
  return apply_cli_change(connection, [&]() -> std::expected<Change, std::string> { return std::move(change); });
}

}  // namespace qs
