// The command line's two calls into the library: one read and one change, each its own transaction.
#pragma once

#include "library/change.h"
#include "library/prompt_read.h"
#include "library/records.h"
#include "library/snapshot_read.h"
#include "library/sqlite.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>

namespace qs {

// What the library holds apart from its prompts, in a read transaction of its own.
std::expected<LibraryOverview, std::string> load_cli_overview(Connection& connection);

// Every prompt with what list shows of it, in a read transaction of its own. Their composed
// texts too when asked, which takes a snapshot of the whole library.
enum class ComposedTexts { No, Yes };
std::expected<PromptList, std::string> load_cli_prompt_list(Connection& connection, ComposedTexts composed);

// One prompt with what showing it in full takes, in a read transaction of its own; else "There
// is no prompt <id>.".
std::expected<PromptReading, std::string> load_cli_prompt(Connection& connection, std::int64_t id);

// Applies the change in a write transaction of its own without moving the desktop's selection;
// answers the saved prompt's id (save alone has one). Nothing is read back: callers read the
// library again for their answer.
std::expected<std::optional<std::int64_t>, std::string> apply_cli_change(Connection& connection, Change change);

// The same for the change that `build` makes from what it reads of the library: it runs inside
// the write transaction, so nothing it read can change before the change is written.
using ChangeBuilder = std::function<std::expected<Change, std::string>()>;
std::expected<std::optional<std::int64_t>, std::string> apply_cli_change(Connection& connection,
                                                                         const ChangeBuilder& build);

}  // namespace qs
