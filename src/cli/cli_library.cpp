#include "cli/cli_library.h"

#include "cli/cli_text.h"
#include "library/apply_change.h"
#include "library/snapshot_read.h"

#include <utility>

namespace qs {

std::expected<LibrarySnapshot, std::string> load_cli_snapshot(Connection& connection) {
  auto snapshot = read_library_in_transaction(connection, PromptFilter::All);
  if (!snapshot) return std::unexpected(display_text(snapshot.error()));
  return std::move(*snapshot);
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
