#include "cli/cli_library.h"

#include "library/apply_change.h"
#include "library/snapshot_read.h"

#include <utility>

namespace qs {

namespace {

LibResult<LibrarySnapshot> read_whole_library(Connection& connection) {
  Transaction transaction = QS_TRY(Transaction::begin(connection, Transaction::Kind::Deferred));
  LibrarySnapshot snapshot = QS_TRY(read_library(connection, /*filtered=*/false));
  QS_TRY(transaction.commit());
  return snapshot;
}

}  // namespace

std::expected<LibrarySnapshot, std::string> load_cli_snapshot(Connection& connection) {
  auto snapshot = read_whole_library(connection);
  if (!snapshot) return std::unexpected(display_text(snapshot.error()));
  return std::move(*snapshot);
}

std::expected<std::optional<std::int64_t>, std::string> apply_cli_change(Connection& connection, Change change) {
  auto result = apply_change(connection, std::move(change), /*follow_selection=*/false);
  if (!result) return std::unexpected(display_text(result.error()));
  return result->prompt_id;
}

}  // namespace qs
