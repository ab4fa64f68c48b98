#include "cli/cli_library.h"

#include "library/apply_change.h"
#include "library/snapshot_read.h"

#include <utility>

namespace qs {

std::expected<LibrarySnapshot, std::string> load_cli_snapshot(Connection& connection) {
  auto snapshot = read_library_in_transaction(connection, PromptFilter::All);
  if (!snapshot) return std::unexpected(display_text(snapshot.error()));
  return std::move(*snapshot);
}

std::expected<std::optional<std::int64_t>, std::string> apply_cli_change(Connection& connection, Change change) {
  auto result = apply_change(connection, std::move(change), FollowSelection::No);
  if (!result) return std::unexpected(display_text(result.error()));
  return result->prompt_id;
}

}  // namespace qs
