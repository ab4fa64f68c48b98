// The saves of the page's editors merge three versions, field by field: what the editor opened,
// the person's draft, and what the library holds now, read inside the save's own transaction. A
// field that only one side changed keeps that side's value; a field that both changed to
// different values stores nothing and answers a conflict, which the page asks about. Copies,
// choices and the copy order take no part.
#pragma once

#include "composition/block.h"
#include "library/block_rows.h"
#include "library/change.h"
#include "library/library_error.h"
#include "library/records.h"
#include "library/sqlite.h"

#include <span>
#include <string_view>
#include <variant>

namespace qs {

inline constexpr std::string_view kPromptDeletedOutside =
    "This prompt was deleted outside the editor since you opened it.";
inline constexpr std::string_view kBlockDeletedOutside =
    "This block was deleted outside the editor since you opened it.";

// The save to store, its blocks and options with the ids the library holds for them, or what
// both sides changed.
template <typename Save>
using Merged = std::variant<Save, SaveConflict>;

// A prompt editor's save (its `opened` set). A stored prompt that is gone, or whose id now names a
// prompt made later, is refused with kPromptDeletedOutside. `stored` holds the shared blocks and
// that prompt's own.
LibResult<Merged<change::SavePrompt>> merge_prompt_save(Connection& connection, change::SavePrompt save,
                                                        std::span<const OwnedBlock> stored);

// A shared block editor's save against the version it opened; a block that is gone is refused with
// kBlockDeletedOutside. `stored` holds the shared blocks.
LibResult<Merged<Block>> merge_block_save(Block block, const Block& opened, std::span<const OwnedBlock> stored);

}  // namespace qs
