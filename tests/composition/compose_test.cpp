#include "composition/compose.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace qs {
namespace {

BlockOption option(std::int64_t id, std::string text) { return {id, "", std::move(text), false}; }

const std::vector<Block> kBlocks = {
    {1, "tone", BlockMode::One, false, {option(1, "formal"), option(2, "warm")}},
    {2, "tags", BlockMode::Many, false, {option(3, "a"), option(4, "b"), option(5, "c")}},
    {3, "sig", BlockMode::Fixed, false, {option(6, "Regards")}},
    {4, "extra", BlockMode::One, false, {option(7, "unused")}},
};

std::string compose(std::string_view text, const ChosenIds& chosen) {
  return compose_prompt(text, kBlocks, {}, chosen);
}

TEST(Compose, ComposesPromptTexts) {
  struct Case {
    std::string text;
    ChosenIds chosen;
    std::string result;
  };
  const Case cases[] = {
      {"Write a {{tone}} email.", {2}, "Write a warm email."},
      {"Write a {{tone}} email.", {}, "Write a email."},
      {"Write a {{tone}} email.", {1, 2}, "Write a formal email."},
      {"Use {{tags}} here", {3, 5}, "Use a c here"},
      {"Rules:\n{{tags}}\nEnd", {3, 5}, "Rules:\na\nc\nEnd"},
      {"{{sig}}", {}, "Regards"},
      {"Hello {{nobody}}!", {}, "Hello!"},
      {"{{extra}} world", {}, "world"},
      {"a {{extra}}{{extra}} b", {}, "ab"},
      {"Intro\n\n{{extra}}\n\nOutro", {}, "Intro\n\nOutro"},
      {"Intro\n{{extra}}\n\nOutro", {}, "Intro\n\nOutro"},
      {"Intro\n\n{{extra}}\n\n{{extra}}\n\nOutro", {}, "Intro\n\nOutro"},
      {"{{extra}}\n\nBody", {}, "Body"},
      {"Body\n{{extra}}", {}, "Body"},
      {"Body\n{{extra}}\n", {}, "Body\n"},
      {"A\r\n{{extra}}\r\nB", {}, "A\r\nB"},
      {"A\n   {{extra}}  \nB", {}, "A\nB"},
      {"A\n\n{{extra}}", {}, "A\n"},
      {"x {{extra}}\n", {}, "x\n"},
      {"{{extra}}", {}, ""},
      {"No markers\n", {1, 2, 3, 4, 5, 6}, "No markers\n"},
      // Two markers on one line: neither stands alone.
      {"{{extra}} {{extra}}\nB", {}, "\nB"},
      {"{{tone}}\n{{extra}}\nB", {1}, "formal\nB"},
      {"{{ TAGS }} {{tags}}", {4}, "b b"},
      {"Hi {{extra}} there\n\n", {}, "Hi there\n\n"},
      {"a\t{{extra}}\tb", {}, "a\t\tb"},
      {"a\xC2\xA0{{extra}}\xC2\xA0"
       "b",
       {},
       "a\xC2\xA0\xC2\xA0"
       "b"},
      {"a\t{{extra}} b", {}, "a\tb"},
      {"{{a}b}} {{ }}", {}, "{{a}b}} {{ }}"},
  };
  for (const Case& c : cases) EXPECT_EQ(compose(c.text, c.chosen), c.result) << c.text;
}

TEST(Compose, OwnBlockHidesSharedBlockOfTheSameKey) {
  const std::vector<Block> own = {{10, "Tone", BlockMode::Fixed, false, {option(11, "own")}}};
  const std::vector<Block> shared = {
      {20, "tone", BlockMode::Fixed, true, {option(21, "shared")}},
      {30, "sig", BlockMode::Fixed, true, {option(31, "first")}},
      {31, "SIG", BlockMode::Fixed, true, {option(32, "second")}},
  };
  EXPECT_EQ(compose_prompt("{{ TONE }} / {{sig}}", own, shared, {}), "own / first");
  EXPECT_EQ(compose_prompt("{{ TONE }}", {}, shared, {}), "shared");
}

TEST(Compose, BlockValues) {
  const Block unsaved = {5, "k", BlockMode::Many, false, {{std::nullopt, "", "new", false}, option(8, "old")}};
  EXPECT_EQ(block_value(unsaved, {8}, ", "), "old");
  const Block no_options = {6, "k", BlockMode::Fixed, false, {}};
  EXPECT_EQ(block_value(no_options, {1}, " "), "");
  EXPECT_EQ(block_value(kBlocks[1], {5, 3, 4}, ", "), "a, b, c");
  EXPECT_EQ(block_value(kBlocks[2], {}, " "), "Regards");  // fixed ignores the choice
  const auto texts = [](const Block& block, const ChosenIds& chosen, std::size_t limit) {
    std::vector<std::string_view> found;
    for (const std::string_view text : chosen_option_texts(block.options, chosen, limit)) found.push_back(text);
    return found;
  };
  EXPECT_EQ(texts(kBlocks[1], {3, 5}, 1), (std::vector<std::string_view>{"a"}));
  EXPECT_EQ(texts(kBlocks[1], {3, 5, 99}, SIZE_MAX), (std::vector<std::string_view>{"a", "c"}));
  EXPECT_EQ(texts(unsaved, {8}, SIZE_MAX), (std::vector<std::string_view>{"old"}));
}

TEST(Compose, RemovesEmptiedLines) {
  // "Intro\n\n{{x}}\n\nOutro" substituted, with the position given twice and out of order.
  const std::array<std::size_t, 3> positions = {7, 0, 7};
  EXPECT_EQ(remove_emptied_lines("Intro\n\n\n\nOutro", positions, SourceEndsWithLineFeed::No), "Intro\n\nOutro");
  const std::array<std::size_t, 1> at_end = {3};
  EXPECT_EQ(remove_emptied_lines("A\n\n", at_end, SourceEndsWithLineFeed::No), "A\n");
  EXPECT_EQ(remove_emptied_lines("A\n\n", at_end, SourceEndsWithLineFeed::Yes), "A\n\n");
  EXPECT_EQ(remove_emptied_lines("", at_end, SourceEndsWithLineFeed::No), "");
}

}  // namespace
}  // namespace qs
