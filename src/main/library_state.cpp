#include "main/library_state.h"

#include "composition/unicode_text.h"
#include "library/apply_change.h"
#include "library/compose_draft.h"
#include "library/library_file.h"
#include "library/snapshot_read.h"
#include "platform/shown_path.h"
#include "platform/text_result.h"

#include <utility>

namespace qs {

namespace {

constexpr std::string_view kReplaced =
    "The library file was replaced or moved while quillstacks was open. The panel now shows the file at its path; "
    "make the change again.";

std::string gone_text(const LibraryState& state) {
  return "The library file is gone: " + to_valid_utf8(shown_path(state.path)) +
         ". Put it back, or restart quillstacks to make a new one.";
}

void run_step(const LibraryState& state, LibraryStep step) {
  if (state.steps) state.steps(step);
}

// The change counter, or the failure's text, as the watch takes its readings.
TextResult<std::int64_t> data_version_reading(Connection& connection) {
  return with_display_text(read_data_version(connection));
}

void drop_connection(LibraryState& state) {
  state.connection.reset();
  state.opened_file.reset();
}

// With the lock held: a connection whose file the path no longer names can no longer be told
// apart from the file there now by SQLite (both have the journal named after the path), so it is
// used no more.
void drop_connection_left_behind(LibraryState& state, const std::optional<FileIdentity>& at_path) {
  if (state.connection && at_path != state.opened_file) drop_connection(state);
}

// With the lock held: true while the path still names the file that the connection works on.
bool still_at_path(const LibraryState& state) { return file_identity(state.path) == state.opened_file; }

// With the lock held: opens the library unless a connection is there. Only the first opening of
// the run makes a missing file, as a start does; later the file is gone and stays so until one is
// put back. A failed opening leaves the connection absent, so the next operation tries again.
TextResult<void> open_if_absent(LibraryState& state) {
  if (state.connection) return {};
  const std::optional<FileIdentity> before = file_identity(state.path);
  auto opened = open_library(state.path, state.opened_once ? LibraryCreation::Never : LibraryCreation::IfMissing);
  if (!opened) {
    if (is_missing_library(opened.error())) return std::unexpected(gone_text(state));
    return std::unexpected("Could not open " + to_valid_utf8(shown_path(state.path)) + ": " +
                           to_valid_utf8(display_text(opened.error())));
  }
  run_step(state, LibraryStep::Opened);
  // The file opened is the one at the path only when the path names the same file after the
  // opening as before it (a file made by the opening was not there before).
  const std::optional<FileIdentity> after = file_identity(state.path);
  if (!after) return std::unexpected(gone_text(state));
  if (before && before != after) return std::unexpected(std::string(kReplaced));
  state.connection = std::move(*opened);
  state.opened_file = after;
  if (!state.opened_once) state.watched_file = after;
  state.opened_once = true;
  state.others_commits = ChangeWatch{};
  observe_data_version(state.others_commits, data_version_reading(*state.connection));
  return {};
}

// With the lock held: a connection to the file at the path.
TextResult<void> connect(LibraryState& state) {
  drop_connection_left_behind(state, file_identity(state.path));
  return open_if_absent(state);
}

// With the lock held: a change not applied because the page shows another file than the one at
// the path; the watcher has the page read the file there.
std::unexpected<std::string> refused(LibraryState& state) {
  state.reload_page = true;
  return std::unexpected(std::string(kReplaced));
}

// With the lock held, after a change failed: when its file went meanwhile the failure is that
// (SQLite reports a file moved away as read-only or as an I/O error), and the connection goes.
std::string change_failure_text(LibraryState& state, const LibraryError& error) {
  if (still_at_path(state)) return error_text(error);
  drop_connection(state);
  return refused(state).error();
}

}  // namespace

std::string error_text(const LibraryError& error) {
  if (is_uniqueness_violation(error)) return "A bank with that name already exists.";
  return to_valid_utf8(display_text(error));
}

TextResult<ChangeResult> state_apply(LibraryState& state, Change change) {
  std::lock_guard guard(state.lock);
  QS_TRY(connect(state));
  if (state.page_file && state.opened_file != state.page_file) return refused(state);
  run_step(state, LibraryStep::BeforeTransaction);
  // Moved away or replaced from here until the change's first write, the file is one that SQLite
  // no longer writes (it opens no journal for a file whose name leads elsewhere): the change is
  // not applied, and change_failure_text says why.
  auto applied = apply_change(*state.connection, std::move(change), FollowSelection::Yes,
                              [&] { run_step(state, LibraryStep::BeforeCommit); });
  if (!applied) return std::unexpected(change_failure_text(state, applied.error()));
  run_step(state, LibraryStep::Committed);
  // Committed, the answer stands; the page shows that file now, and when it went meanwhile the
  // watcher has the page follow the path.
  state.page_file = state.opened_file;
  if (!still_at_path(state)) {
    drop_connection(state);
    state.reload_page = true;
  }
  return std::move(*applied);
}

TextResult<LibrarySnapshot> state_load(LibraryState& state) {
  std::lock_guard guard(state.lock);
  QS_TRY(connect(state));
  auto snapshot = read_library_in_transaction(*state.connection);
  if (!snapshot) return std::unexpected(error_text(snapshot.error()));
  state.page_file = state.opened_file;
  return std::move(*snapshot);
}

TextResult<std::string> state_compose(LibraryState& state, std::string_view text, std::span<const Block> blocks,
                                      std::span<const std::int64_t> chosen_option_ids) {
  std::lock_guard guard(state.lock);
  QS_TRY(connect(state));
  auto composed = compose_draft_text(*state.connection, text, blocks, chosen_option_ids);
  if (!composed) return std::unexpected(error_text(composed.error()));
  return std::move(*composed);
}

TextResult<bool> state_changed_elsewhere(LibraryState& state) {
  run_step(state, LibraryStep::WatcherReading);
  std::lock_guard guard(state.lock);
  const std::optional<FileIdentity> at_path = file_identity(state.path);
  drop_connection_left_behind(state, at_path);
  // Another file at the path, or none: the page reads what is there now (or learns that it is gone).
  if ((state.opened_once && at_path != state.watched_file) || state.reload_page) {
    state.watched_file = at_path;
    state.reload_page = false;
    return true;
  }
  if (state.opened_once && !at_path) return false;
  QS_TRY(open_if_absent(state));
  return observe_data_version(state.others_commits, data_version_reading(*state.connection));
}

}  // namespace qs
