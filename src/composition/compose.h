// Composing the text that copying a prompt gives from its blocks and chosen options.
#pragma once

#include "composition/block.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

// The chosen option ids as a set: only membership is asked. Held sorted in one array, since a
// prompt has few choices and the snapshot builds a set for every prompt.
class ChosenIds {
 public:
  ChosenIds() = default;
  ChosenIds(std::initializer_list<std::int64_t> ids) : ChosenIds(ids.begin(), ids.end()) {}
  template <typename Iterator>
  ChosenIds(Iterator first, Iterator last) : ids_(first, last) {
    std::ranges::sort(ids_);
  }
  bool contains(std::int64_t id) const { return std::ranges::binary_search(ids_, id); }

 private:
  std::vector<std::int64_t> ids_;
};

// The block that a marker of `key` names: the first own block of an equal key, else the first
// shared one; null when none has it.
const Block* find_block(std::string_view key, std::span<const Block> own_blocks, std::span<const Block> shared_blocks);

// Own blocks hide shared blocks of an equal key.
std::string compose_prompt(std::string_view text, std::span<const Block> own_blocks,
                           std::span<const Block> shared_blocks, const ChosenIds& chosen);

std::string block_value(const Block& block, const ChosenIds& chosen, std::string_view separator);
// The texts of the options, in option order, that have an id in the chosen set; at most `limit`.
// A view over the options: nothing is copied, and it lives as long as `options` and `chosen`.
inline auto chosen_option_texts(std::span<const BlockOption> options, const ChosenIds& chosen, std::size_t limit) {
  const auto is_chosen = [&chosen](const BlockOption& option) { return option.id && chosen.contains(*option.id); };
  const auto count = static_cast<std::ptrdiff_t>(std::min<std::size_t>(limit, PTRDIFF_MAX));
  return options | std::views::filter(is_chosen) | std::views::take(count) |
         std::views::transform([](const BlockOption& option) -> std::string_view { return option.text; });
}
// Whether the text before its markers were replaced ended with a line feed; when it did not, a
// line feed that ends the result is dropped.
enum class SourceEndsWithLineFeed { No, Yes };

std::string remove_emptied_lines(std::string_view text, std::span<const std::size_t> emptied_positions,
                                 SourceEndsWithLineFeed source_end);

}  // namespace qs
