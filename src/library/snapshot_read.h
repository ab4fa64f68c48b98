// Reading the library as one snapshot, with every prompt composed.
#pragma once

#include "composition/block.h"
#include "library/library_error.h"
#include "library/names_read.h"
#include "library/records.h"
#include "library/sqlite.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// Pieces that the narrower reads share with read_library.

// The stored preferences row, its values checked in the fixed order; the side lists are not read.
LibResult<Preferences> read_stored_preferences(Connection& connection);
// Every bank and tag with its number of prompts, and every prompt type, in the snapshot's orders.
LibResult<std::vector<Bank>> read_banks(Connection& connection);
LibResult<std::vector<Tag>> read_tags(Connection& connection);
LibResult<std::vector<PromptType>> read_prompt_types(Connection& connection);
// The columns of a prompt's row, for "SELECT <these> FROM prompts p ...", and the Prompt they
// fill; its lists stay empty.
inline constexpr std::string_view kPromptColumns =
    "SELECT p.id,p.bank_id,p.name,p.text,p.prompt_type_id,p.flagged,p.copy_count,p.created_at,p.updated_at";
LibResult<Prompt> read_prompt_row(const Statement& statement);
// Fills the used block ids and the composed text of a prompt whose blocks and chosen option ids
// are read, from its text's marker keys and the shared blocks.
void complete_prompt(Prompt& prompt, std::span<const std::string> marker_keys, std::span<const Block> shared_blocks);

// What a library holds apart from its prompts: every bank and tag with its number of prompts,
// every prompt type, and every shared block with its options and users, in the snapshot's orders.
// Runs inside a transaction the caller holds; no prompt is composed.
struct LibraryOverview {
  std::vector<Bank> banks;
  std::vector<Tag> tags;
  std::vector<PromptType> prompt_types;
  std::vector<SharedBlock> shared_blocks;
};
LibResult<LibraryOverview> read_overview(Connection& connection);

// The prompts with what a list of them shows: every bank, prompt type and tag with its name, in
// the snapshot's orders, and every prompt in the stored order with its row, its tag ids and its
// used block ids. No blocks, options or choices are read and nothing is composed.
struct PromptList {
  std::vector<NamedId> banks;
  std::vector<PromptType> prompt_types;
  std::vector<NamedId> tags;
  std::vector<Prompt> prompts;
};
// Runs inside a transaction the caller holds.
LibResult<PromptList> read_prompt_list(Connection& connection);

struct OwnedBlock {
  std::optional<std::int64_t> prompt_id;  // none for a shared block
  Block block;
};
// The blocks whose owner `keep` accepts (none for a shared block), with their options: shared
// blocks first, then own blocks, each by lower(key), id. Every row is read strictly, whether its
// block is kept or not, so a library with one bad row is refused whatever `keep` asks for.
LibResult<std::vector<OwnedBlock>> read_blocks(Connection& connection,
                                               const std::function<bool(std::optional<std::int64_t>)>& keep);

// The shared blocks and, given a prompt, that prompt's own, in read_blocks' order with their
// options. Only their rows are read, through the blocks_key index.
LibResult<std::vector<OwnedBlock>> read_shared_and_own_blocks(Connection& connection,
                                                              std::optional<std::int64_t> prompt_id);

// The prompts whose markers name the key and that have no own block of that key under SQLite's
// lower and trim, sorted by label.
LibResult<std::vector<BlockUsage>> find_shared_block_users(Connection& connection, std::string_view key);
std::vector<std::int64_t> collect_used_block_ids(std::span<const std::string> marker_keys,
                                                 std::span<const Block> own_blocks,
                                                 std::span<const Block> shared_blocks);
std::string prompt_label(std::string_view name, std::string_view text);
// True when a sorts before b: full Unicode lower-casing, then bytes.
bool compare_names_ci(std::string_view a, std::string_view b);

}  // namespace qs
