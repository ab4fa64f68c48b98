// The desktop's one shared way into its library: the chosen file, the copy of the program and one
// connection, opened on first use and then kept for the whole run, unless another file is renamed
// over the library.
#pragma once

#include "composition/block.h"
#include "library/change.h"
#include "main/change_watch.h"
#include "library/library_error.h"
#include "library/records.h"
#include "library/sqlite.h"
#include "platform/file_identity.h"
#include "platform/program_path.h"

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
  std::mutex lock;         // guards `connection`, `opened_file` and `others_commits`
  std::optional<Connection> connection;
  std::optional<FileIdentity> opened_file;  // the file `connection` works on
  // The change counter as the connection has seen it, from its opening on: a commit that another
  // process makes before the watcher's first look still counts.
  ChangeWatch others_commits;
};

// What the page is shown for a failed library call: every uniqueness violation reads as the
// duplicate bank name (banks are the one place left to the database's unique rule); anything else
// is the error's own text.
std::string error_text(const LibraryError& error);

// Each takes the lock, opens the library when nobody has yet and runs one library call. They block
// their thread: never call them on the main loop.
std::expected<ChangeResult, std::string> state_apply(LibraryState& state, Change change);
std::expected<LibrarySnapshot, std::string> state_load(LibraryState& state);
std::expected<std::string, std::string> state_compose(LibraryState& state, std::string_view text,
                                                      std::span<const Block> blocks,
                                                      std::span<const std::int64_t> chosen_option_ids);
// True when another connection has committed since the last call, or since the opening for the
// first call on a connection. A failed reading counts as no change.
std::expected<bool, std::string> state_changed_elsewhere(LibraryState& state);
// True when the path now names another file than the one the connection works on (a restored
// backup or a sync tool renamed a new file over it): the connection is dropped, so the next
// operation opens the file that is there now.
bool state_drop_replaced_library(LibraryState& state);

}  // namespace qs
