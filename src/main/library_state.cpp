#include "main/library_state.h"

#include "composition/unicode_text.h"
#include "library/apply_change.h"
#include "library/compose_draft.h"
#include "library/library_file.h"
#include "library/snapshot_read.h"
#include "platform/text_result.h"

#include <utility>

namespace qs {

namespace {

// The change counter, or the failure's text, as the watch takes its readings.
TextResult<std::int64_t> data_version_reading(Connection& connection) {
  return with_display_text(read_data_version(connection));
}

// With the lock held: drops a connection whose file the path no longer names. A missing file
// counts as another file.
bool drop_connection_left_behind(LibraryState& state) {
  if (!state.connection || file_identity(state.path) == state.opened_file) return false;
  state.connection.reset();
  state.opened_file.reset();
  state.left_file_untold = true;
  return true;
}

// With the lock held: opens the library unless a connection is there. A failed opening leaves
// the connection absent, so the next operation tries again.
TextResult<void> open_if_absent(LibraryState& state) {
  if (state.connection) return {};
  auto opened = open_library(state.path);
  if (!opened) {
    return std::unexpected("Could not open " + to_valid_utf8(state.path) + ": " + display_text(opened.error()));
  }
  state.connection = std::move(*opened);
  state.opened_file = file_identity(state.path);
  state.others_commits = ChangeWatch{};
  observe_data_version(state.others_commits, data_version_reading(*state.connection));
  return {};
}

// Runs `call` with the lock held on a connection to the file at the path.
template <typename Call>
auto with_connection(LibraryState& state, const Call& call)
    -> TextResult<typename std::invoke_result_t<Call, Connection&>::value_type> {
  std::lock_guard guard(state.lock);
  drop_connection_left_behind(state);
  QS_TRY(open_if_absent(state));
  auto result = call(*state.connection);
  // The file went while the call ran: a change went to a file that is no longer the library (or
  // failed there as read-only), so the call runs again on the file there now.
  if (drop_connection_left_behind(state)) {
    QS_TRY(open_if_absent(state));
    result = call(*state.connection);
  }
  if (!result) return std::unexpected(error_text(result.error()));
  return std::move(*result);
}

}  // namespace

std::string error_text(const LibraryError& error) {
  if (is_uniqueness_violation(error)) return "A bank with that name already exists.";
  return display_text(error);
}

TextResult<ChangeResult> state_apply(LibraryState& state, Change change) {
  // A copy for each run of the call.
  return with_connection(
      state, [&](Connection& connection) { return apply_change(connection, change, FollowSelection::Yes); });
}

TextResult<LibrarySnapshot> state_load(LibraryState& state) {
  return with_connection(state, [](Connection& connection) { return read_library_in_transaction(connection); });
}

TextResult<std::string> state_compose(LibraryState& state, std::string_view text, std::span<const Block> blocks,
                                      std::span<const std::int64_t> chosen_option_ids) {
  return with_connection(
      state, [&](Connection& connection) { return compose_draft_text(connection, text, blocks, chosen_option_ids); });
}

TextResult<bool> state_changed_elsewhere(LibraryState& state) {
  return with_connection(state, [&](Connection& connection) -> LibResult<bool> {
    return observe_data_version(state.others_commits, data_version_reading(connection));
  });
}

bool state_drop_replaced_library(LibraryState& state) {
  std::lock_guard guard(state.lock);
  drop_connection_left_behind(state);
  return std::exchange(state.left_file_untold, false);
}

}  // namespace qs
