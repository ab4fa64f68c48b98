// Libraries of many prompts with the cases the answers must get right: names that differ only in
// case or only beyond ASCII, own blocks that hide shared ones, markers without blocks, ill-formed
// UTF-8, blank names, and prompts without type or tags.
#pragma once

#include "library/sqlite.h"

#include <cstdint>

namespace qs {

// Fills a new library through SQL; the same seed gives the same library.
void fill_varied_library(Connection& connection, std::uint32_t seed, int prompt_count);

}  // namespace qs
