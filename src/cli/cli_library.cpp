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

std::expected<std::optional<std::int64_t>, std::string> apply_cli_change(Connection& connection, Change change) {
  const auto applied = [&]() -> LibResult<std::optional<std::int64_t>> {
    Transaction transaction = QS_TRY(Transaction::begin(connection, Transaction::Kind::Immediate));
    const std::optional<std::int64_t> prompt_id = QS_TRY(run_change(connection, change, FollowSelection::No));
    QS_TRY(transaction.commit());
    return prompt_id;
  }();
  if (!applied) return std::unexpected(display_text(applied.error()));
  return *applied;
}

}  // namespace qs
