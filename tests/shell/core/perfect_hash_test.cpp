#include "shell/core/perfect_hash.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace qs {
namespace {

TEST(PerfectHash, GivesEveryTextItsOwnSlotFoundAtTheFirstProbe) {
  for (std::size_t count : {1u, 2u, 7u, 50u, 300u}) {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < count; ++i) texts.push_back("/assets/file-" + std::to_string(i * 7919) + ".js");
    const std::vector<std::string_view> views(texts.begin(), texts.end());
    const PerfectHash hash = make_perfect_hash(views).value();
    const PerfectHashIndex index{hash.key, hash.displacements};
    std::set<std::size_t> slots;
    for (std::size_t i = 0; i < count; ++i) {
      EXPECT_EQ(perfect_hash_slot(index, views[i], count), hash.slot_of[i]);
      slots.insert(hash.slot_of[i]);
    }
    EXPECT_EQ(slots.size(), count);
    EXPECT_LT(*slots.rbegin(), count);
  }
}

TEST(PerfectHash, RefusesARepeatedText) {
  const std::vector<std::string_view> texts{"/a", "/b", "/a"};
  EXPECT_EQ(make_perfect_hash(texts).error(), "the text \"/a\" is there twice");
}

}  // namespace
}  // namespace qs
