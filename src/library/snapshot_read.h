// Reading the library as one snapshot, with every prompt composed.
#pragma once

#include "library/library_error.h"
#include "library/records.h"
#include "library/sqlite.h"

namespace qs {

// Which prompts a snapshot holds; everything else always covers the whole library.
enum class PromptFilter {
  All,
  StoredSelection  // the prompts of the stored bank and prompt-type selection
};

// Runs inside a transaction the caller holds.
LibResult<LibrarySnapshot> read_library(Connection& connection, PromptFilter filter);
// Its own deferred transaction around read_library.
LibResult<LibrarySnapshot> read_library_in_transaction(Connection& connection,
                                                       PromptFilter filter = PromptFilter::StoredSelection);

}  // namespace qs
