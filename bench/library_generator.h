// Writes a realistic library for benchmarks straight with SQL: banks, 20 tags, 10 prompt types,
// 20 shared blocks that many prompts use, and prompts of about 600 bytes with their own blocks,
// options and choices.
#pragma once

#include "library/library_error.h"

#include <cstdint>
#include <string>

namespace qs {

// None: every prompt is in the stored selection, so a filtered read sees all of them. First: the
// first of the five banks is selected, as in a new library, and a filtered read sees a fifth.
enum class BankSelection { None, First };

// Creates the library file at `path` (which must not exist) with `prompt_count` prompts.
LibResult<void> generate_library(const std::string& path, std::int64_t prompt_count,
                                 BankSelection selection = BankSelection::None);

}  // namespace qs
