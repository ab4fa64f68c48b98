// The command line's calls into the library: a reading, or a change with its answer, each one transaction.
#pragma once

#include "library/change.h"
#include "library/library_error.h"
#include "library/overview_read.h"
#include "library/prompt_list_read.h"
#include "library/prompt_read.h"
#include "library/records.h"
#include "library/sqlite.h"
#include "platform/text_result.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>

namespace qs {

// What the library holds apart from its prompts, in a read transaction of its own.
TextResult<LibraryOverview> load_cli_overview(Connection& connection);

// Every prompt with what list shows of it, in a read transaction of its own. Their composed
// texts too when asked, which takes a snapshot of the whole library.
enum class ComposedTexts { No, Yes };
TextResult<PromptList> load_cli_prompt_list(Connection& connection, ComposedTexts composed);

// One prompt with what showing it in full takes, in a read transaction of its own; else "There
// is no prompt <id>.".
TextResult<PromptReading> load_cli_prompt(Connection& connection, std::int64_t id);

// The same readings inside a transaction that the caller holds.
TextResult<LibraryOverview> read_cli_overview(Connection& connection);
TextResult<PromptReading> read_cli_prompt(Connection& connection, std::int64_t id);

// What a change command answers, as its JSON text, from the saved prompt's id (save alone has one).
using AnswerReader = std::function<TextResult<std::string>(std::optional<std::int64_t> prompt_id)>;

// Applies the change in a write transaction of its own without moving the desktop's selection,
// and reads the answer inside that transaction, before the commit: the answer shows what is
// stored, and a reading that fails takes the change back.
TextResult<std::string> apply_cli_change(Connection& connection, Change change, const AnswerReader& answer);

// The same for the change that `build` makes from what it reads of the library: it runs inside
// the write transaction, so nothing it read can change before the change is written.
using ChangeBuilder = std::function<TextResult<Change>()>;
TextResult<std::string> apply_cli_change(Connection& connection, const ChangeBuilder& build,
                                         const AnswerReader& answer);

}  // namespace qs
