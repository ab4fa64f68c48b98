// One prompt read by id with what showing it in full takes, and nothing of any other prompt.
#pragma once

#include "composition/block.h"
#include "library/library_error.h"
#include "library/records.h"
#include "library/sqlite.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qs {

struct PromptReading {
  Prompt prompt;                         // as a snapshot holds it, composed
  std::vector<Block> shared_blocks;      // every shared block with its options, in a snapshot's order
  std::optional<std::string> bank_name;  // none when no bank has the prompt's bank id
  std::optional<std::string> type_name;  // none without a type, or when no type has its id
  std::vector<std::string> tag_names;    // of its tag ids, in their order
};

// Runs inside a transaction the caller holds; none when no prompt has the id. The stored
// preferences are checked as read_library checks them, so both fail alike on a damaged file.
LibResult<std::optional<PromptReading>> read_prompt(Connection& connection, std::int64_t id);

}  // namespace qs
