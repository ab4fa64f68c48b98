#include "main/library_state.h"

#include "composition/unicode_text.h"
#include "library/apply_change.h"
#include "library/compose_draft.h"
#include "library/library_file.h"
#include "library/snapshot_read.h"

#include <utility>

namespace qs {

namespace {

// The change counter, or the failure's text, as the watch takes its readings.
std::expected<std::int64_t, std::string> data_version_reading(Connection& connection) {
  const LibResult<std::int64_t> version = read_data_version(connection);
  if (!version) return std::unexpected(display_text(version.error()));
  return *version;
}

// Runs `call` on the open connection with the lock held. A failed opening is reported as such and
// leaves the connection absent, so the next operation tries again.
template <typename Call>
auto with_connection(LibraryState& state, Call&& call)
    -> std::expected<typename std::invoke_result_t<Call, Connection&>::value_type, std::string> {
  std::lock_guard guard(state.lock);
  if (!state.connection) {
    auto opened = open_library(state.path);
    if (!opened) {
      return std::unexpected("Could not open " + to_valid_utf8(state.path) + ": " + display_text(opened.error()));
    }
    state.connection = std::move(*opened);
    state.opened_file = file_identity(state.path);
    state.others_commits = ChangeWatch{};
    observe_data_version(state.others_commits, data_version_reading(*state.connection));
  }
  auto result = std::forward<Call>(call)(*state.connection);
  if (!result) return std::unexpected(error_text(result.error()));
  return std::move(*result);
}

}  // namespace

std::string error_text(const LibraryError& error) {
  if (is_uniqueness_violation(error)) return "A bank with that name already exists.";
  return display_text(error);
}

std::expected<ChangeResult, std::string> state_apply(LibraryState& state, Change change) {
  return with_connection(state, [&](Connection& connection) {
    return apply_change(connection, std::move(change), FollowSelection::Yes);
  });
}

std::expected<LibrarySnapshot, std::string> state_load(LibraryState& state) {
  return with_connection(state, [](Connection& connection) { return read_library_in_transaction(connection); });
}

std::expected<std::string, std::string> state_compose(LibraryState& state, std::string_view text,
                                                      std::span<const Block> blocks,
                                                      std::span<const std::int64_t> chosen_option_ids) {
  return with_connection(state, [&](Connection& connection) {
    return compose_draft_text(connection, text, blocks, chosen_option_ids);
  });
}

std::expected<bool, std::string> state_changed_elsewhere(LibraryState& state) {
  return with_connection(state, [&](Connection& connection) -> LibResult<bool> {
    return observe_data_version(state.others_commits, data_version_reading(connection));
  });
}

bool state_drop_replaced_library(LibraryState& state) {
  std::lock_guard guard(state.lock);
  if (!state.connection || !state.opened_file) return false;
  const std::optional<FileIdentity> now = file_identity(state.path);
  if (!now || *now == *state.opened_file) return false;
  state.connection.reset();
  state.opened_file.reset();
  return true;
}

}  // namespace qs
