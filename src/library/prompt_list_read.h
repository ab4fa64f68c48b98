// The prompts with what a list of them shows.
#pragma once

#include "library/library_error.h"
#include "library/names_read.h"
#include "library/records.h"
#include "library/sqlite.h"

#include <vector>

namespace qs {

// Every bank, prompt type and tag with its name, and every prompt in the stored order with its
// row, its tag ids and its used block ids, all in the lists' orders. No blocks, options or choices
// are read and nothing is composed.
struct PromptList {
  std::vector<NamedId> banks;
  std::vector<PromptType> prompt_types;
  std::vector<NamedId> tags;
  std::vector<Prompt> prompts;
};
// Runs inside a transaction the caller holds.
LibResult<PromptList> read_prompt_list(Connection& connection);

}  // namespace qs
