// The desktop's one shared way into its library: the chosen file, the copy of the program and one
// connection, opened on first use and then kept for the whole run, unless the file it works on
// is no longer the one at the library's path (deleted, or another renamed over it).
#pragma once

#include "composition/block.h"
#include "library/change.h"
#include "library/library_error.h"
#include "library/records.h"
#include "library/sqlite.h"
#include "main/change_watch.h"
#include "platform/file_identity.h"
#include "platform/program_path.h"
#include "platform/text_result.h"

#include <cstdint>
#include <expected>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qs {

struct LibraryState {
  LibraryState(std::string library_path, ProgramCopy program_copy)
      : path(std::move(library_path)), copy(program_copy) {}

  const std::string path;  // fixed for the run, read without the lock
  const ProgramCopy copy;  // the copy of the program that runs
  std::mutex lock;         // guards the fields below
  std::optional<Connection> connection;
  std::optional<FileIdentity> opened_file;  // the file `connection` works on
  bool left_file_untold = false;            // a connection was dropped for its file; the page is not told yet
  // The change counter as the connection has seen it, from its opening on: a commit that another
  // process makes before the watcher's first look still counts.
  ChangeWatch others_commits;
};

// What the page is shown for a failed library call: every uniqueness violation reads as the
// duplicate bank name (banks are the one place left to the database's unique rule); anything else
// is the error's own text.
std::string error_text(const LibraryError& error);

// Each takes the lock, opens the library when nobody has yet and runs one library call on the
// file at the path: a connection whose file was deleted or replaced is dropped first, and a call
// during which that happened runs again on the file there now. They block their thread: never
// call them on the main loop.
TextResult<ChangeResult> state_apply(LibraryState& state, Change change);
TextResult<LibrarySnapshot> state_load(LibraryState& state);
TextResult<std::string> state_compose(LibraryState& state, std::string_view text, std::span<const Block> blocks,
                                      std::span<const std::int64_t> chosen_option_ids);
// True when another connection has committed since the last call, or since the opening for the
// first call on a connection. A failed reading counts as no change.
TextResult<bool> state_changed_elsewhere(LibraryState& state);
// Drops the connection when the path no longer names the file it works on (a restored backup or
// a sync tool renamed a new file over it, or it was deleted), so the next operation opens what is
// there now, as a start would. True once for every connection dropped so, here or by an
// operation, since the last call: the page has to read the library again.
bool state_drop_replaced_library(LibraryState& state);

}  // namespace qs
