// Writes a realistic library for benchmarks straight with SQL: banks, 20 tags, 10 prompt types,
// 20 shared blocks that many prompts use, and prompts of about 600 bytes with their own blocks,
// options and choices.
#pragma once

#include "library/library_error.h"

#include <cstdint>
#include <string>

namespace qs {

// Creates the library file at `path` (which must not exist) with `prompt_count` prompts. Every
// prompt is in the stored selection, so a filtered read sees all of them.
LibResult<void> generate_library(const std::string& path, std::int64_t prompt_count);

}  // namespace qs
