// The saves of the page's editors are conditional on what the editor opened: inside the save's own
// transaction the library must still hold that version, or nothing is written and the save is
// refused with a sentence the page answers with a question. Compared is what the editors edit;
// copies, choices and the copy order are not.
#pragma once

#include "composition/block.h"
#include "library/block_rows.h"
#include "library/change.h"
#include "library/library_error.h"
#include "library/sqlite.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace qs {

inline constexpr std::string_view kPromptChangedOutside =
    "This prompt was changed outside the editor since you opened it.";
inline constexpr std::string_view kPromptDeletedOutside =
    "This prompt was deleted outside the editor since you opened it.";
inline constexpr std::string_view kBlockChangedOutside =
    "This block was changed outside the editor since you opened it.";
inline constexpr std::string_view kBlockDeletedOutside =
    "This block was deleted outside the editor since you opened it.";

// The prompt of `prompt_id` (none for a new one) and the shared blocks the draft edits, against
// what the prompt editor opened. `stored` holds the shared blocks and that prompt's own.
LibResult<void> check_opened_prompt(Connection& connection, std::optional<std::int64_t> prompt_id,
                                    const OpenedPrompt& opened, std::span<const OwnedBlock> stored);

// A stored shared block against what the shared block editor opened; a new block has nothing to
// compare. `stored` holds the shared blocks.
LibResult<void> check_opened_block(const Block& block, const Block& opened, std::span<const OwnedBlock> stored);

// An editor's blocks with the ids that the library no longer holds for them replaced, as when it
// saves over a version it did not open or as a new prompt: a block of its own takes the id of the
// prompt's stored block of its key, another block goes as new; an option the block no longer has
// goes as new. `stored` holds the shared blocks and the prompt's own (none for a new prompt).
std::vector<Block> with_held_ids(std::vector<Block> blocks, std::span<const OwnedBlock> stored,
                                 std::optional<std::int64_t> prompt_id);

}  // namespace qs
