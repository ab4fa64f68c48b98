// What a library holds apart from its prompts.
#pragma once

#include "library/library_error.h"
#include "library/records.h"
#include "library/sqlite.h"

#include <vector>

namespace qs {

// Every bank and tag with its number of prompts, every prompt type, and every shared block with
// its options and users, in the lists' orders. No prompt is composed.
struct LibraryOverview {
  std::vector<Bank> banks;
  std::vector<Tag> tags;
  std::vector<PromptType> prompt_types;
  std::vector<SharedBlock> shared_blocks;
};
// Runs inside a transaction the caller holds.
LibResult<LibraryOverview> read_overview(Connection& connection);

}  // namespace qs
