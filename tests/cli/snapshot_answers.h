// The command line's answers as they were first built: from one snapshot of the whole library,
// through trees of JSON values. The tests hold the program's own answers against them.
#pragma once

#include "cli/cli_args.h"
#include "library/records.h"
#include "platform/text_result.h"

#include <cstdint>
#include <expected>
#include <string>

namespace qs {

// overview, and the answer of every change command but delete-prompt.
std::string snapshot_overview_answer(const LibrarySnapshot& snapshot);

// list with the filters of `args`, or the message that a bank or type named nothing.
TextResult<std::string> snapshot_list_answer(const LibrarySnapshot& snapshot, const CliArgs& args);

// get: the prompt in full, or "There is no prompt <id>.".
TextResult<std::string> snapshot_prompt_answer(const LibrarySnapshot& snapshot, std::int64_t id);

}  // namespace qs
