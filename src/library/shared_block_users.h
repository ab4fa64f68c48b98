// The prompts that use each shared block, and their labels.
#pragma once

#include "library/library_error.h"
#include "library/records.h"
#include "library/sqlite.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

// A prompt that a reading has loaded already, with the marker keys of its text.
struct KnownPrompt {
  const Prompt* prompt = nullptr;
  const std::vector<std::string>* marker_keys = nullptr;
};

// Whether the loaded prompts are every prompt of the library.
enum class KnownPrompts { Some, Every };

// For each key, the prompts that use the shared block of that key, over every prompt of the
// library: a marker of the text names the key, and no own block of the prompt has it as SQLite's
// lower and trim fold keys; sorted by label with compare_names_ci, stably. `known` holds the
// loaded prompts in ascending id order; their texts are not scanned again, and when they are
// every prompt of the library the table is not read again.
LibResult<std::vector<std::vector<BlockUsage>>> find_users_of_shared_keys(Connection& connection,
                                                                          std::span<const std::string> keys,
                                                                          std::span<const KnownPrompt> known,
                                                                          KnownPrompts known_are);
// The same for one key, with no prompt loaded.
LibResult<std::vector<BlockUsage>> find_shared_block_users(Connection& connection, std::string_view key);

std::string prompt_label(std::string_view name, std::string_view text);
// True when a sorts before b: full Unicode lower-casing, then bytes.
bool compare_names_ci(std::string_view a, std::string_view b);

}  // namespace qs
