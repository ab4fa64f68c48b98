// A minimal perfect hash over a fixed set of texts: a hash key and one displacement per bucket,
// made together with the table, so that every key finds its entry at the first probe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_result.h"

namespace qs {

struct PerfectHashIndex {
  std::uint64_t key = 0;
  std::span<const std::uint32_t> displacements;
};

// The one slot of a table of `size` entries where `text` can stand; `size` is not 0.
std::size_t perfect_hash_slot(const PerfectHashIndex& index, std::string_view text, std::size_t size);

struct PerfectHash {
  std::uint64_t key = 0;
  std::vector<std::uint32_t> displacements;
  std::vector<std::size_t> slot_of;  // slot_of[i]: the slot of texts[i]
};

// Makes the index for distinct texts; repeated texts fail.
TextResult<PerfectHash> make_perfect_hash(std::span<const std::string_view> texts);

}  // namespace qs
