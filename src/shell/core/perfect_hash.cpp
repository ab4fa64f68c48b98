#include "shell/core/perfect_hash.h"

#include <algorithm>
#include <numeric>

#include "platform/text_result.h"

namespace qs {
namespace {

// FNV-1a over the bytes, started from the key, then a final mix so that nearby keys spread.
std::uint64_t text_hash(std::string_view text, std::uint64_t key) {
  std::uint64_t h = 0xcbf29ce484222325ULL ^ key;
  for (unsigned char c : text) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  return h;
}

std::uint64_t mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  x ^= x >> 31;
  return x;
}

std::size_t bucket_of(std::uint64_t h, std::size_t buckets) { return static_cast<std::size_t>(h % buckets); }

std::size_t slot_of(std::uint64_t h, std::uint32_t displacement, std::size_t size) {
  return static_cast<std::size_t>(mix(h + 0x9e3779b97f4a7c15ULL * (static_cast<std::uint64_t>(displacement) + 1)) %
                                  size);
}

std::size_t bucket_count(std::size_t size) { return std::max<std::size_t>(1, (size + 1) / 2); }

}  // namespace

std::size_t perfect_hash_slot(const PerfectHashIndex& index, std::string_view text, std::size_t size) {
  const std::uint64_t h = text_hash(text, index.key);
  return slot_of(h, index.displacements[bucket_of(h, index.displacements.size())], size);
}

TextResult<PerfectHash> make_perfect_hash(std::span<const std::string_view> texts) {
  std::vector<std::string_view> sorted(texts.begin(), texts.end());
  std::ranges::sort(sorted);
  if (std::ranges::adjacent_find(sorted) != sorted.end()) {
    return std::unexpected("the text \"" + std::string(*std::ranges::adjacent_find(sorted)) + "\" is there twice");
  }
  const std::size_t size = texts.size();
  const std::size_t buckets = bucket_count(size);
  constexpr std::uint32_t kMaxDisplacement = 1u << 20;
  for (std::uint64_t key = 1;; ++key) {
    std::vector<std::uint64_t> hashes(size);
    std::vector<std::vector<std::size_t>> members(buckets);
    for (std::size_t i = 0; i < size; ++i) {
      hashes[i] = text_hash(texts[i], key);
      members[bucket_of(hashes[i], buckets)].push_back(i);
    }
    // The fullest buckets are placed first, while most slots are still free.
    std::vector<std::size_t> order(buckets);
    std::iota(order.begin(), order.end(), 0);
    std::ranges::stable_sort(order,
                             [&](std::size_t a, std::size_t b) { return members[a].size() > members[b].size(); });

    PerfectHash result{key, std::vector<std::uint32_t>(buckets, 0), std::vector<std::size_t>(size, 0)};
    std::vector<bool> taken(size, false);
    bool placed_all = true;
    for (std::size_t bucket : order) {
      if (members[bucket].empty()) continue;
      bool placed = false;
      for (std::uint32_t d = 0; d < kMaxDisplacement && !placed; ++d) {
        std::vector<std::size_t> slots;
        for (std::size_t i : members[bucket]) {
          std::size_t slot = slot_of(hashes[i], d, size);
          if (taken[slot] || std::ranges::find(slots, slot) != slots.end()) break;
          slots.push_back(slot);
        }
        if (slots.size() != members[bucket].size()) continue;
        for (std::size_t k = 0; k < slots.size(); ++k) {
          taken[slots[k]] = true;
          result.slot_of[members[bucket][k]] = slots[k];
        }
        result.displacements[bucket] = d;
        placed = true;
      }
      if (!placed) {
        placed_all = false;
        break;
      }
    }
    if (placed_all) return result;
  }
}

}  // namespace qs
