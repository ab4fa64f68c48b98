#include "block_builders.h"
#include "library/prompt_changes.h"
#include "store_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qs {
namespace {

class BlockSaveTest : public StoreTest {
 protected:
  void SetUp() override {
    sql(R"(
      INSERT INTO prompts(id,bank_id,name,text) VALUES
        (1,1,'One','Use {{topic}}, {{mood}} and {{Tone}}'), (2,1,'Two','{{other}}');
      INSERT INTO blocks(id,prompt_id,key,mode) VALUES
        (10,NULL,'tone','one'), (11,1,'topic','many'), (12,2,'other','fixed'), (13,1,'mood','one');
      INSERT INTO block_options(id,block_id,position,name,text) VALUES
        (100,10,0,'','formal'), (101,10,1,'','warm'), (110,11,0,'','x'), (111,11,1,'','y'), (112,11,2,'','z'),
        (120,12,0,'','fixed text'), (130,13,0,'','calm');
      INSERT INTO block_choices(prompt_id,option_id) VALUES (1,110), (1,112), (1,100);
    )");
  }

  // The blocks prompt 1 keeps when nothing changes.
  static std::vector<Block> kept() {
    return {block("topic", BlockMode::Many, {option("x", 110), option("y", 111), option("z", 112)}, 11),
            block("mood", BlockMode::One, {option("calm", 130)}, 13)};
  }

  std::string save(const change::SavePrompt& change) {
    const auto result = apply(change);
    EXPECT_FALSE(db().in_transaction());
    if (!result) return display_text(result.error());
    if (change.id) {
      EXPECT_EQ(result->prompt_id, change.id);
    }
    EXPECT_TRUE(result->prompt_id.has_value());
    return "ok";
  }
};

TEST_F(BlockSaveTest, RefusalsNameTheFirstFailedCheckAndLeaveNoTrace) {
  const std::string text = "Use {{topic}}, {{mood}} and {{Tone}}";
  const auto with = [&](std::vector<Block> extra, std::string t = "") {
    std::vector<Block> blocks = kept();
    blocks.insert(blocks.end(), extra.begin(), extra.end());
    return save_prompt(1, t.empty() ? text : t, blocks);
  };
  const std::string gone = "This item no longer exists. Reload the library.";
  const std::string taken = "A shared block already has that name. Use it, or choose another name.";
  const std::pair<change::SavePrompt, std::string> cases[] = {
      {save_prompt(1, " \n\t"), "Enter some prompt text before saving."},
      {save_prompt(99, "{{topic}}"), gone},
      {with({block("", BlockMode::One, {})}, text + " {{}}"), "Block names need 1 to 40 characters without braces."},
      {with({block("a{b", BlockMode::One, {})}), "Block names need 1 to 40 characters without braces."},
      {with({block(std::string(41, 'k'), BlockMode::One, {})}), "Block names need 1 to 40 characters without braces."},
      {with({block("new", BlockMode::Many, {option("ok"), option(" \n")})}, text + " {{new}}"),
       "Enter some text for every block option."},
      {with({block("new", BlockMode::Fixed, {})}, text + " {{new}}"), "A fixed block has exactly one text."},
      {with({block("new", BlockMode::Fixed, {option("a"), option("b")})}, text + " {{new}}"),
       "A fixed block has exactly one text."},
      {with({block(" TOPIC ", BlockMode::One, {})}), "Two blocks have the same name."},
      {with({block("extra", BlockMode::One, {}, 11)}, text + " {{extra}}"), "The same block is listed twice."},
      {with({block("absent", BlockMode::One, {})}), "Every block must appear as {{name}} in the prompt text."},
      // Every block's own tests come before any marker is matched.
      {save_prompt(1, "{{nothing}}", {block("b{", BlockMode::One, {})}),
       "Block names need 1 to 40 characters without braces."},
      {save_prompt(1, "{{nothing}}"), "Every {{name}} in the prompt text needs a block."},
      {save_prompt(1, text, {kept()[1]}), "Every {{name}} in the prompt text needs a block."},
      {with({block("TONE", BlockMode::One, {})}), taken},
      {save_prompt(1, "Use {{Topic}}, {{mood}}", {block("Topic", BlockMode::Many, {}), kept()[1]}), taken},
      {save_prompt(1, "Use {{topic}}, {{mood}}",
                   {block("mood", BlockMode::Many, {}, 11), block("topic", BlockMode::One, {}, 13)}),
       taken},
      {with({block("other", BlockMode::Fixed, {option("o", 120)}, 12)}, text + " {{other}}"), gone},
      {with({block("tone", BlockMode::One, {option("formal", 100)}, 10, false)}), gone},
      {with({block("ghost", BlockMode::One, {}, 999)}, text + " {{ghost}}"), gone},
      {save_prompt(1, text, {block("topic", BlockMode::Many, {option("x", 100)}, 11), kept()[1]}), gone},
      {with({block("fresh", BlockMode::One, {option("x", 110)})}, text + " {{fresh}}"), gone},
      {save_prompt(std::nullopt, "{{fresh}}", {block("fresh", BlockMode::One, {option("x", 110)})}), gone},
  };
  const std::string before = state();
  for (const auto& [change, message] : cases) {
    EXPECT_EQ(save(change), message) << change.text;
    EXPECT_EQ(state(), before) << change.text;
  }
}

TEST_F(BlockSaveTest, MarkersMayUseStoredSharedBlocks) {
  EXPECT_EQ(save(save_prompt(std::nullopt, "Be {{ TONE }}")), "ok");
  // Left out while a shared block has its key, the own block goes and the shared one serves.
  sql("INSERT INTO blocks(id,prompt_id,key,mode) VALUES (20,NULL,'Topic','one')");
  EXPECT_EQ(save(save_prompt(1, "Use {{topic}}, {{mood}} and {{Tone}}", {kept()[1]})), "ok");
  EXPECT_EQ(column("SELECT id FROM blocks WHERE prompt_id=1"), (std::vector<std::string>{"13"}));
  EXPECT_EQ(column("SELECT option_id FROM block_choices WHERE prompt_id=1"), (std::vector<std::string>{"100"}));
}

TEST_F(BlockSaveTest, RenamesOwnBlocksAndReordersOptions) {
  std::vector<Block> blocks = kept();
  blocks[0] = block("Subject", BlockMode::Many, {option("z", 112), option("x", 110), option("y", 111)}, 11);
  blocks[1].key = " MOOD ";
  ASSERT_EQ(save(save_prompt(1, "Use {{subject}}, {{mood}} and {{Tone}}", blocks)), "ok");
  EXPECT_EQ(column("SELECT key FROM blocks WHERE prompt_id=1 ORDER BY id"),
            (std::vector<std::string>{"Subject", "MOOD"}));
  EXPECT_EQ(column("SELECT id || ':' || position FROM block_options WHERE block_id=11 ORDER BY position"),
            (std::vector<std::string>{"112:0", "110:1", "111:2"}));
}

TEST_F(BlockSaveTest, OptionsAreStoredInOrderAndChoicesFollowTheMode) {
  std::vector<Block> blocks = kept();
  blocks[0].options = {option("x2", 110, "  Name "), option("new"), option("z", 112)};
  blocks[0].options[1].flagged = true;
  ASSERT_EQ(save(save_prompt(1, "Use {{topic}}, {{mood}} and {{Tone}}", blocks)), "ok");
  EXPECT_EQ(
      column("SELECT json_array(position,name,text,flagged) FROM block_options WHERE block_id=11 ORDER BY position"),
      (std::vector<std::string>{R"([0,"Name","x2",0])", R"([1,"","new",1])", R"([2,"","z",0])"}));
  EXPECT_EQ(number("SELECT COUNT(*) FROM block_options WHERE id=111"), 0);
  EXPECT_EQ(column("SELECT option_id FROM block_choices WHERE prompt_id=1 ORDER BY 1"),
            (std::vector<std::string>{"100", "110", "112"}));

  // From many to one: the choice of lowest position stays, for every prompt.
  sql("INSERT INTO block_choices(prompt_id,option_id) VALUES (2,112)");
  blocks[0].mode = BlockMode::One;
  blocks[0].options[1].id = number("SELECT id FROM block_options WHERE block_id=11 AND position=1");
  ASSERT_EQ(save(save_prompt(1, "Use {{topic}}, {{mood}} and {{Tone}}", blocks)), "ok");
  EXPECT_EQ(column("SELECT prompt_id || ':' || option_id FROM block_choices ORDER BY 1"),
            (std::vector<std::string>{"1:100", "1:110", "2:112"}));

  // Fixed: no choices at all.
  blocks[0] = block("topic", BlockMode::Fixed, {option("only", 110)}, 11);
  ASSERT_EQ(save(save_prompt(1, "Use {{topic}}, {{mood}} and {{Tone}}", blocks)), "ok");
  EXPECT_EQ(column("SELECT prompt_id || ':' || option_id FROM block_choices ORDER BY 1"),
            (std::vector<std::string>{"1:100"}));
}

TEST_F(BlockSaveTest, ABlockLeftOutWithItsMarkerIsDeletedWithOptionsAndChoices) {
  ASSERT_EQ(save(save_prompt(1, "Use {{mood}} and {{Tone}}", {kept()[1]})), "ok");
  EXPECT_EQ(number("SELECT COUNT(*) FROM blocks WHERE id=11"), 0);
  EXPECT_EQ(number("SELECT COUNT(*) FROM block_options WHERE block_id=11"), 0);
  EXPECT_EQ(column("SELECT option_id FROM block_choices WHERE prompt_id=1"), (std::vector<std::string>{"100"}));
}

TEST_F(BlockSaveTest, SharingAndUnsharing) {
  // An own block sent back shared becomes shared with the same id and options.
  std::vector<Block> blocks = kept();
  blocks[1].shared = true;
  ASSERT_EQ(save(save_prompt(1, "Use {{topic}}, {{mood}} and {{Tone}}", blocks)), "ok");
  EXPECT_EQ(number("SELECT prompt_id IS NULL FROM blocks WHERE id=13"), 1);
  EXPECT_EQ(column("SELECT id FROM block_options WHERE block_id=13"), (std::vector<std::string>{"130"}));
  EXPECT_EQ(save(save_prompt(2, "{{other}} {{mood}}", {block("other", BlockMode::Fixed, {option("o", 120)}, 12)})),
            "ok");

  // A shared block saved here under a new key keeps its old one while another prompt names it,
  // and takes the new one once none does.
  blocks[1].key = "feeling";
  const std::string before = state();
  EXPECT_EQ(save(save_prompt(1, "Use {{topic}}, {{feeling}} and {{Tone}}", blocks)),
            "Other prompts use this shared block by its name, so rename it in the shared block editor, which changes "
            "their markers too.");
  EXPECT_EQ(state(), before);
  ASSERT_EQ(save(save_prompt(2, "{{other}}", {block("other", BlockMode::Fixed, {option("o", 120)}, 12)})), "ok");
  ASSERT_EQ(save(save_prompt(1, "Use {{topic}}, {{feeling}} and {{Tone}}", blocks)), "ok");
  EXPECT_EQ(column("SELECT key FROM blocks WHERE id=13"), (std::vector<std::string>{"feeling"}));

  // Sent back unshared, it is refused.
  blocks[1].shared = false;
  EXPECT_EQ(save(save_prompt(1, "Use {{topic}}, {{feeling}} and {{Tone}}", blocks)),
            "This item no longer exists. Reload the library.");
}

// Prompt 1 sends the shared block "tone" under another key; whether prompt 2 still names it
// decides. A prompt save rewrites no other prompt's markers, so while one names the old key the
// save would leave it without its block.
struct SharedKeyCase {
  const char* what;
  const char* other_text;  // prompt 2's
  const char* other_own;   // a key of an own block of prompt 2, or none
  const char* key;         // the key prompt 1 sends
  bool taken;
};

const SharedKeyCase kSharedKeyCases[] = {
    {"NamedByAnotherPrompt", "{{other}} {{tone}}", nullptr, "voice", false},
    {"NamedInAnotherCaseAndSpacing", "{{other}} {{ TONE }}", nullptr, "voice", false},
    {"NamedByNoOtherPrompt", "{{other}}", nullptr, "voice", true},
    {"NamedWhereAnOwnBlockShadowsIt", "{{other}} {{tone}}", "tone", "voice", true},
    {"OnlyItsLetterCaseChanged", "{{other}} {{tone}}", nullptr, "Tone", true},
};

class SharedKeyTest : public BlockSaveTest, public ::testing::WithParamInterface<SharedKeyCase> {};

TEST_P(SharedKeyTest, ASharedBlockKeepsItsKeyWhileAnotherPromptNamesIt) {
  const SharedKeyCase& c = GetParam();
  sql(std::string("UPDATE prompts SET text='") + c.other_text + "' WHERE id=2");
  // Put in past the store's name check, as a file written by another program may hold it.
  if (c.other_own) sql(std::string("INSERT INTO blocks(prompt_id,key,mode) VALUES (2,'") + c.other_own + "','one')");
  const std::string before = state();
  std::vector<Block> blocks = kept();
  blocks.push_back(block(c.key, BlockMode::One, {option("formal", 100), option("warm", 101)}, 10, true));
  const std::string text = std::string("Use {{topic}}, {{mood}} and {{") + c.key + "}}";
  if (!c.taken) {
    EXPECT_EQ(save(save_prompt(1, text, blocks)),
              "Other prompts use this shared block by its name, so rename it in the shared block editor, which "
              "changes their markers too.");
    EXPECT_EQ(state(), before);
    return;
  }
  EXPECT_EQ(save(save_prompt(1, text, blocks)), "ok");
  EXPECT_EQ(column("SELECT key FROM blocks WHERE id=10"), (std::vector<std::string>{c.key}));
  EXPECT_EQ(column("SELECT text FROM prompts WHERE id=2"), (std::vector<std::string>{c.other_text}));
}

INSTANTIATE_TEST_SUITE_P(Cases, SharedKeyTest, ::testing::ValuesIn(kSharedKeyCases),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(BlockSaveTest, ModesOneAndManyMayHaveNoOptions) {
  EXPECT_EQ(
      save(save_prompt(std::nullopt, "{{a}} {{b}}", {block("a", BlockMode::One, {}), block("b", BlockMode::Many, {})})),
      "ok");
  EXPECT_EQ(number("SELECT COUNT(*) FROM blocks WHERE key IN ('a','b') AND prompt_id IS NOT NULL"), 2);
}

// Only the shared blocks and the prompt's own are read: a row of another prompt that cannot be
// read, and an option of another prompt's block, are not looked at.
TEST_F(BlockSaveTest, ReadsOnlyTheSharedBlocksAndThePromptsOwn) {
  sql_unchecked(
      "INSERT INTO blocks(id,prompt_id,key,mode) VALUES (14,2,x'6b6579','one');"
      "UPDATE block_options SET name=x'00' WHERE id=120;");
  // The arm alone: the snapshot that apply_change reads afterwards reads every row.
  const auto arm = [&](const change::SavePrompt& change) {
    auto transaction = Transaction::begin(db(), Transaction::Kind::Immediate).value();
    return apply_arm(db(), change, FollowSelection::No).has_value();
  };
  EXPECT_TRUE(arm(save_prompt(1, "Use {{topic}}, {{mood}} and {{Tone}}", kept())));
  EXPECT_FALSE(arm(save_prompt(2, "{{other}}", {block("other", BlockMode::Fixed, {option("o", 120)}, 12)})));
}

}  // namespace
}  // namespace qs
