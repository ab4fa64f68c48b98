/*
 * Checks how values from the command line are matched to stored items: a bank by id or name, tag
 * ids turned into sorted names, and sent blocks given the ids of blocks with the same key. The
 * functions work on small in-memory lists, chosen so that a wrong precedence, tie order or block
 * list changes the result.
 */
#include "cli/read_commands.h"
#include "cli/save_command.h"

#include <gtest/gtest.h>

#include <vector>

namespace qs {
namespace {

TEST(FindByIdOrName, PrefersAnIdThenTheFirstNameIgnoringCase) {
  const std::vector<Bank> banks{{.id = 1, .name = "2", .prompt_count = 0},
                                {.id = 2, .name = "\xC3\x89t\xC3\xA9", .prompt_count = 0},
                                {.id = 3, .name = "work", .prompt_count = 0},
                                {.id = 4, .name = "Work", .prompt_count = 0},
                                {.id = 5, .name = "77", .prompt_count = 0}};
  // -1 stands for not found, as no bank here has that id.
  const auto id_of = [&](std::string_view value) -> std::int64_t {
    const auto found = find_by_id_or_name<Bank>("bank", banks, value);
    return found ? (*found)->id : -1;
  };
  EXPECT_EQ(id_of("2"), 2);                  // the id of one bank and the name of another: the id wins
  EXPECT_EQ(id_of(" +3 "), 3);               // trimmed, then read as an id
  EXPECT_EQ(id_of("77"), 5);                 // no bank has the id 77: found by name
  EXPECT_EQ(id_of("WORK"), 3);               // the first of two names that differ in case
  EXPECT_EQ(id_of("\xC3\xA9T\xC3\x89"), 2);  // full Unicode lower-casing
  // The message quotes the value after trimming.
  const auto missing = find_by_id_or_name<Bank>("bank", banks, "  Home \n");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), "There is no bank \"Home\". Run `overview` to see what exists.");
  EXPECT_EQ(find_by_id_or_name<Bank>("prompt type", banks, "").error(),
            "There is no prompt type \"\". Run `overview` to see what exists.");
}

TEST(TagNamesOf, SortsCaseInsensitivelyAndSkipsUnknownIds) {
  const NameMap tags{{1, "beta"}, {2, "Alpha"}, {3, "alpha"}, {4, "al"}};
  const std::vector<std::int64_t> ids{1, 9, 3, 2, 4};
  // Id 9 has no name and is left out. "alpha" and "Alpha" tie and keep the order of `ids`, where 3
  // comes before 2.
  EXPECT_EQ(tag_names_of(ids, tags), (std::vector<std::string>{"al", "alpha", "Alpha", "beta"}));
}

// Mode and options are the same in each block, so comparisons turn on id, key and shared.
Block block(std::optional<std::int64_t> id, std::string key, bool shared) {
  return Block{.id = id, .key = std::move(key), .mode = BlockMode::One, .shared = shared, .options = {}};
}

TEST(ReuseBlockIdsByKey, FillsIdsFromBlocksOfTheSameKey) {
  const std::vector<Block> shared{block(10, "Tone", true), block(11, "style", true)};
  Prompt saved;
  saved.blocks = {block(20, "length", false), block(21, "tone", false)};
  const std::vector<Block> sent{block(std::nullopt, " LENGTH ", false), block(std::nullopt, "tone", true),
                                block(std::nullopt, "style", false),    block(5, "length", false),
                                block(std::nullopt, "length", false),   block(std::nullopt, "new", true)};
  // A missing id is looked up by trimmed key, ignoring case, among blocks of the same kind: the
  // shared "tone" gets 10, not the prompt's own 21, and the unshared "style" gets none although a
  // shared one has 11. An id that was sent stays (5), one saved block can serve two sent ones (20
  // twice), and the key keeps its sent spelling.
  const std::vector<Block> expected{block(20, " LENGTH ", false),        block(10, "tone", true),
                                    block(std::nullopt, "style", false), block(5, "length", false),
                                    block(20, "length", false),          block(std::nullopt, "new", true)};
  EXPECT_EQ(reuse_block_ids_by_key(sent, shared, &saved), expected);
  // A new prompt searches no own blocks, only shared ones.
  const std::vector<Block> for_new{block(std::nullopt, "length", false), block(std::nullopt, "STYLE", true)};
  EXPECT_EQ(reuse_block_ids_by_key(for_new, shared, nullptr),
            (std::vector<Block>{block(std::nullopt, "length", false), block(11, "STYLE", true)}));
}

}  // namespace
}  // namespace qs
