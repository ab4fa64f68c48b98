// Blocks and their options: the records that composition works on and the library stores.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qs {

enum class BlockMode { One, Many, Fixed };

struct BlockOption {
  std::optional<std::int64_t> id;  // absent for an option not saved yet
  std::string name;
  std::string text;
  bool flagged = false;
  bool operator==(const BlockOption&) const = default;
};

struct Block {
  std::optional<std::int64_t> id;  // absent for a block not saved yet
  std::string key;
  BlockMode mode = BlockMode::One;
  bool shared = false;
  std::vector<BlockOption> options;
  bool operator==(const Block&) const = default;
};

}  // namespace qs
