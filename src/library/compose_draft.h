// Composing an unsaved prompt against the shared blocks stored in the library.
#pragma once

#include "composition/block.h"
#include "library/library_error.h"
#include "library/sqlite.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qs {

LibResult<std::string> compose_draft_text(Connection& connection, std::string_view text,
                                          std::span<const Block> draft_blocks,
                                          std::span<const std::int64_t> chosen_option_ids);

}  // namespace qs
