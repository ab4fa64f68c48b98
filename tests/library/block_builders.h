// Short ways to write the blocks and prompt saves that tests submit.
#pragma once

#include "composition/block.h"
#include "library/change.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qs {

inline BlockOption option(std::string text, std::optional<std::int64_t> id = std::nullopt, std::string name = "") {
  return BlockOption{id, std::move(name), std::move(text), false};
}

inline Block block(std::string key, BlockMode mode, std::vector<BlockOption> options,
                   std::optional<std::int64_t> id = std::nullopt, bool shared = false) {
  return Block{id, std::move(key), mode, shared, std::move(options)};
}

// A save into bank 1 without a type.
inline change::SavePrompt save_prompt(std::optional<std::int64_t> id, std::string text, std::vector<Block> blocks = {},
                                      std::vector<std::string> tag_names = {}) {
  change::SavePrompt save;
  save.id = id;
  save.bank_id = 1;
  save.text = std::move(text);
  save.blocks = std::move(blocks);
  save.tag_names = std::move(tag_names);
  return save;
}

}  // namespace qs
