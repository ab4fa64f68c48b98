// Composing the text that copying a prompt gives from its blocks and chosen options.
#pragma once

#include "composition/block.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace qs {

using ChosenIds = std::unordered_set<std::int64_t>;

// Own blocks hide shared blocks of an equal key.
std::string compose_prompt(std::string_view text, std::span<const Block> own_blocks,
                           std::span<const Block> shared_blocks, const ChosenIds& chosen);

std::string block_value(const Block& block, const ChosenIds& chosen, std::string_view separator);
// The texts of the options, in option order, that have an id in the chosen set; at most `limit`.
std::vector<std::string_view> chosen_option_texts(std::span<const BlockOption> options, const ChosenIds& chosen,
                                                  std::size_t limit);
std::string remove_emptied_lines(std::string_view text, std::span<const std::size_t> emptied_positions,
                                 bool source_ends_with_line_feed);

}  // namespace qs
