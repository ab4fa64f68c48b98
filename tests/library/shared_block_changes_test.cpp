#include "block_builders.h"
#include "store_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qs {
namespace {

class SharedBlockChangesTest : public StoreTest {
 protected:
  void SetUp() override {
    // Prompt 3 shadows "tone" with its own block; prompt 4 names no block.
    sql(R"(
      INSERT INTO prompts(id,bank_id,name,text,updated_at) VALUES
        (1,1,'A','Write a {{Tone}} note, {{ tone  }} again, {{fixed}} and {{ mine }}.','2000-01-01T00:00:00.000Z'),
        (2,1,'B',replace('{{TONE}} only; {{tone{x}} and {{tone\nx}} stay; {{mine}}','\n',char(10)),
         '2000-01-01T00:00:00.000Z'),
        (3,1,'C','{{tone}} but own','2000-01-01T00:00:00.000Z'),
        (4,1,'D','no markers','2000-01-01T00:00:00.000Z');
      INSERT INTO blocks(id,prompt_id,key,mode) VALUES
        (10,NULL,'tone','one'), (11,NULL,'fixed','fixed'), (12,1,'mine','many'), (13,3,'Tone','many'),
        (14,NULL,'unused','many');
      INSERT INTO block_options(id,block_id,position,name,text) VALUES
        (100,10,0,'','formal'), (101,10,1,'','warm'), (110,11,0,'','F'), (120,12,0,'','m1'), (121,12,1,'','m2'),
        (130,13,0,'','own'), (140,14,0,'','u');
      INSERT INTO block_choices(prompt_id,option_id) VALUES (1,100), (2,100), (4,140);
    )");
  }

  std::vector<std::string> texts() { return column("SELECT text FROM prompts ORDER BY id"); }
  std::vector<std::string> choices() {
    return column("SELECT prompt_id || ':' || option_id FROM block_choices ORDER BY prompt_id, option_id");
  }
  std::vector<std::string> updated() { return column("SELECT updated_at > '2001' FROM prompts ORDER BY id"); }
};

change::SaveSharedBlock save_shared(Block b) { return change::SaveSharedBlock{std::move(b), std::nullopt}; }
change::SetChoice choose(std::int64_t prompt_id, std::int64_t option_id, bool chosen = true) {
  return change::SetChoice{prompt_id, option_id, chosen};
}

TEST_F(SharedBlockChangesTest, RefusalsNameTheFirstFailedCheckAndLeaveNoTrace) {
  const std::string gone = "This item no longer exists. Reload the library.";
  const std::string unused = "This prompt does not use that block.";
  const std::pair<Change, std::string> cases[] = {
      {save_shared(block(" ", BlockMode::One, {})), "Block names need 1 to 40 characters without braces."},
      {save_shared(block("a}b", BlockMode::One, {})), "Block names need 1 to 40 characters without braces."},
      {save_shared(block("k", BlockMode::Many, {option("\u2003")})), "Enter some text for every block option."},
      {save_shared(block("k", BlockMode::Fixed, {})), "A fixed block has exactly one text."},
      {save_shared(block("k", BlockMode::Fixed, {option("a"), option("b")})), "A fixed block has exactly one text."},
      {save_shared(block(" TONE\t", BlockMode::One, {})), "A shared block already has that name."},
      {save_shared(block("Tone", BlockMode::One, {}, 14)), "A shared block already has that name."},
      {save_shared(block("tone", BlockMode::One, {}, 12)), "A shared block already has that name."},
      {save_shared(block("new", BlockMode::One, {}, 12)), gone},
      {save_shared(block("new", BlockMode::One, {}, 999)), gone},
      {save_shared(block("tone", BlockMode::One, {option("x", 110)}, 10)), gone},
      {save_shared(block("new", BlockMode::One, {option("x", 140)})), gone},
      {save_shared(block("Mine", BlockMode::One, {}, 10)),
       "A prompt using this block has its own block with the new name."},
      {change::DeleteSharedBlock{12}, gone},
      {change::DeleteSharedBlock{999}, gone},
      {change::DeleteSharedBlock{10}, "Prompts still use this shared block. Remove its marker from them first."},
      {choose(99, 100), gone},
      {choose(1, 999), gone},
      {choose(99, 999, false), gone},
      {choose(4, 100), unused},
      {choose(3, 100), unused},
      {choose(2, 120), unused},
      {choose(4, 110), unused},
      {choose(1, 110), "A fixed block has nothing to choose."},
      {choose(1, 110, false), "A fixed block has nothing to choose."},
  };
  const std::string before = state();
  for (const auto& [change, message] : cases) {
    EXPECT_EQ(outcome(change), message) << message;
    EXPECT_EQ(state(), before) << message;
  }
}

TEST_F(SharedBlockChangesTest, ChoosingInAOneBlockReplacesOnlyThisPromptsChoice) {
  EXPECT_EQ(outcome(choose(1, 101)), "ok");
  EXPECT_EQ(choices(), (std::vector<std::string>{"1:101", "2:100", "4:140"}));
  EXPECT_EQ(outcome(choose(1, 101, false)), "ok");
  EXPECT_EQ(outcome(choose(1, 101, false)), "ok");
  EXPECT_EQ(choices(), (std::vector<std::string>{"2:100", "4:140"}));
  // Own blocks: chosen by their prompt.
  EXPECT_EQ(outcome(choose(3, 130)), "ok");
  EXPECT_EQ(updated(), (std::vector<std::string>{"0", "0", "0", "0"}));
}

TEST_F(SharedBlockChangesTest, ChoosingInAManyBlockAddsOnce) {
  EXPECT_EQ(outcome(choose(1, 120)), "ok");
  EXPECT_EQ(outcome(choose(1, 120)), "ok");
  EXPECT_EQ(outcome(choose(1, 121)), "ok");
  EXPECT_EQ(choices(), (std::vector<std::string>{"1:100", "1:120", "1:121", "2:100", "4:140"}));
}

TEST_F(SharedBlockChangesTest, ARenameRewritesEveryMarkerOfItsUsers) {
  const std::vector<std::string> before = texts();
  ASSERT_EQ(outcome(save_shared(block(" Voice ", BlockMode::Many, {option("formal", 100), option("warm", 101)}, 10))),
            "ok");
  EXPECT_EQ(texts(), (std::vector<std::string>{
                         "Write a {{Voice}} note, {{Voice}} again, {{fixed}} and {{ mine }}.",
                         "{{Voice}} only; {{tone{x}} and {{tone\nx}} stay; {{mine}}",
                         before[2],
                         before[3],
                     }));
  EXPECT_EQ(updated(), (std::vector<std::string>{"1", "1", "0", "0"}));
  EXPECT_EQ(column("SELECT key || ':' || mode FROM blocks WHERE id=10"), (std::vector<std::string>{"Voice:many"}));
  EXPECT_EQ(choices(), (std::vector<std::string>{"1:100", "2:100", "4:140"}));
}

TEST_F(SharedBlockChangesTest, ALetterCaseChangeIsNoRename) {
  const std::vector<std::string> before = texts();
  ASSERT_EQ(outcome(save_shared(block(" TONE ", BlockMode::One, {option("formal", 100), option("warm", 101)}, 10))),
            "ok");
  EXPECT_EQ(column("SELECT key FROM blocks WHERE id=10"), (std::vector<std::string>{"TONE"}));
  EXPECT_EQ(texts(), before);
  EXPECT_EQ(updated(), (std::vector<std::string>{"0", "0", "0", "0"}));
}

TEST_F(SharedBlockChangesTest, NewSharedBlocksAreAlwaysShared) {
  ASSERT_EQ(outcome(save_shared(block(" Mine ", BlockMode::Fixed, {option("  kept as is ", std::nullopt, " n ")}))),
            "ok");
  EXPECT_EQ(column("SELECT json_array(prompt_id,key,mode) FROM blocks WHERE id>14"),
            (std::vector<std::string>{R"([null,"Mine","fixed"])"}));
  EXPECT_EQ(column("SELECT json_array(position,name,text) FROM block_options WHERE id>140"),
            (std::vector<std::string>{R"([0,"n","  kept as is "])"}));
  ASSERT_EQ(outcome(save_shared(block("empty", BlockMode::One, {}, std::nullopt, false))), "ok");
  EXPECT_EQ(number("SELECT COUNT(*) FROM blocks WHERE key='empty' AND prompt_id IS NULL"), 1);
}

TEST_F(SharedBlockChangesTest, SavingOptionsTrimsEveryPromptsChoices) {
  sql("INSERT INTO block_choices(prompt_id,option_id) VALUES (1,101), (2,101)");
  ASSERT_EQ(outcome(save_shared(block("tone", BlockMode::One, {option("warm", 101), option("formal", 100)}, 10))),
            "ok");
  EXPECT_EQ(choices(), (std::vector<std::string>{"1:101", "2:101", "4:140"}));
}

TEST_F(SharedBlockChangesTest, DeletingAnUnusedBlockTakesItsOptionsAndChoices) {
  const std::vector<std::string> before = texts();
  ASSERT_EQ(outcome(change::DeleteSharedBlock{14}), "ok");
  EXPECT_EQ(number("SELECT COUNT(*) FROM blocks WHERE id=14"), 0);
  EXPECT_EQ(number("SELECT COUNT(*) FROM block_options WHERE block_id=14"), 0);
  EXPECT_EQ(choices(), (std::vector<std::string>{"1:100", "2:100"}));
  EXPECT_EQ(texts(), before);
}

TEST_F(SharedBlockChangesTest, APromptThatShadowsTheBlockDoesNotKeepItFromBeingDeleted) {
  sql("INSERT INTO blocks(id,prompt_id,key,mode) VALUES (20,NULL,'solo','one'), (21,3,'SOLO','one');"
      "UPDATE prompts SET text='{{tone}} {{solo}}' WHERE id=3;");
  EXPECT_EQ(outcome(change::DeleteSharedBlock{20}), "ok");
}

}  // namespace
}  // namespace qs
