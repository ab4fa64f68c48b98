// The desktop's one shared way into its library: the chosen file, the copy of the program and one
// connection, opened on first use and then kept for the whole run, unless the file it works on
// is no longer the one at the library's path (deleted, moved away, or another moved over it).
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
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qs {

// Points of the library work at which a test build runs a step of its own (moving the file away,
// another file over it).
enum class LibraryStep {
  Opened,             // a connection was just opened, before the file at the path is checked again
  BeforeTransaction,  // a change is about to begin its write transaction
  BeforeCommit,       // a change has been applied and read back, and is about to commit
  Committed,          // a change has committed
  WatcherReading,     // the watcher is about to take a reading
};
using LibrarySteps = std::function<void(LibraryStep)>;

struct LibraryState {
  LibraryState(std::string library_path, ProgramCopy program_copy, LibrarySteps test_steps = {})
      : path(std::move(library_path)), copy(program_copy), steps(std::move(test_steps)) {}

  const std::string path;    // fixed for the run, read without the lock
  const ProgramCopy copy;    // the copy of the program that runs
  const LibrarySteps steps;  // empty but in tests
  std::mutex lock;           // guards the fields below
  std::optional<Connection> connection;
  std::optional<FileIdentity> opened_file;  // the file `connection` works on
  // A library has been opened in this run: from then on none is made where the file has gone.
  bool opened_once = false;
  // The file whose content the page shows: the one its last load or change read. A change is
  // applied only to it.
  std::optional<FileIdentity> page_file;
  // What the watcher last saw at the path (nothing for a missing file), from the first opening on.
  std::optional<FileIdentity> watched_file;
  bool reload_page = false;  // a change found the page on another file than the one at the path
  // The change counter as the connection has seen it, from its opening on: a commit that another
  // process makes before the watcher's first look still counts.
  ChangeWatch others_commits;
};

// What the page is shown for a failed library call: every uniqueness violation reads as the
// duplicate bank name (banks are the one place left to the database's unique rule); anything else
// is the error's own text.
std::string error_text(const LibraryError& error);

// Each takes the lock, drops a connection whose file the path no longer names, opens the file at
// the path when no connection is there (making a library only when none was opened yet in this
// run) and runs one library call. They block their thread: never call them on the main loop.
//
// A change runs at most once, and only on the file that the page last read: when the path names
// another file, or none, before its write transaction, it is not applied. Once it has committed
// its answer stands, even when the file went meanwhile.
TextResult<ChangeResult> state_apply(LibraryState& state, Change change);
TextResult<LibrarySnapshot> state_load(LibraryState& state);
TextResult<std::string> state_compose(LibraryState& state, std::string_view text, std::span<const Block> blocks,
                                      std::span<const std::int64_t> chosen_option_ids);
// True when the page has to read the library again: another file is at the path than at the last
// call, or none (once for each), or another connection has committed since the last call (or
// since the opening, for the first call on a connection). A failed reading counts as no change.
TextResult<bool> state_changed_elsewhere(LibraryState& state);

}  // namespace qs
