#include "block_builders.h"
#include "store_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qs {
namespace {

class PromptChangesTest : public StoreTest {
 protected:
  // "ok" with the saved prompt's id kept in `saved`, or the error's display text.
  std::string save(change::SavePrompt change, FollowSelection follow_selection = FollowSelection::Yes) {
    const auto result = apply(std::move(change), follow_selection);
    EXPECT_FALSE(db().in_transaction());
    if (!result) return display_text(result.error());
    saved = result->prompt_id.value_or(-1);
    return "ok";
  }

  std::vector<std::string> tags() { return column("SELECT name FROM tags ORDER BY id"); }
  std::vector<std::string> tags_of(std::int64_t prompt_id) {
    return column("SELECT t.name FROM prompt_tags pt JOIN tags t ON t.id=pt.tag_id WHERE pt.prompt_id=" +
                  std::to_string(prompt_id) + " ORDER BY t.id");
  }

  std::int64_t saved = -1;
};

TEST_F(PromptChangesTest, RefusalsLeaveNoTrace) {
  sql("INSERT INTO prompts(id,bank_id,name,text) VALUES (1,1,'One','text')");
  change::SavePrompt no_bank = save_prompt(std::nullopt, "text");
  no_bank.bank_id = 99;
  change::SavePrompt no_type = save_prompt(1, "text");
  no_type.prompt_type_id = 99;
  const std::pair<Change, std::string> cases[] = {
      {save_prompt(std::nullopt, " \t\n "), "Enter some prompt text before saving."},
      {save_prompt(std::nullopt, ""), "Enter some prompt text before saving."},
      {save_prompt(5, "text"), "This item no longer exists. Reload the library."},
      {save_prompt(std::nullopt, "text", {}, {"ok", " \u3000"}), "Enter a name."},
      {no_bank, "The bank of this prompt no longer exists. Choose another bank."},
      {no_type, "The prompt type of this prompt no longer exists. Choose another type."},
      {change::RecordCopy{5}, "This item no longer exists. Reload the library."},
  };
  const std::string before = state();
  for (const auto& [change, message] : cases) {
    const auto result = apply(change);
    ASSERT_FALSE(result.has_value()) << message;
    EXPECT_EQ(display_text(result.error()), message);
    EXPECT_EQ(state(), before) << message;
    EXPECT_FALSE(db().in_transaction());
  }
}

TEST_F(PromptChangesTest, ANewPromptIsStoredTrimmedAndLeadsTheCopyOrder) {
  sql("INSERT INTO prompts(id,bank_id,text,last_copied_at) VALUES (1,1,'old',5)");
  change::SavePrompt change = save_prompt(std::nullopt, "  Body\n", {block("x", BlockMode::One, {option("a")})});
  change.text = "  Body {{x}}\n";
  change.name = " \u00a0Name\t";
  change.flagged = true;
  change.prompt_type_id = 2;
  ASSERT_EQ(save(change), "ok");
  EXPECT_EQ(column("SELECT json_array(bank_id,name,text,prompt_type_id,flagged,copy_count,created_at=updated_at) "
                   "FROM prompts WHERE id=" +
                   std::to_string(saved)),
            (std::vector<std::string>{R"([1,"Name","  Body {{x}}\n",2,1,0,1])"}));
  EXPECT_EQ(number("SELECT COUNT(*) FROM block_choices"), 0);
  EXPECT_GT(number("SELECT last_copied_at FROM prompts WHERE id=" + std::to_string(saved)), 5);

  change::SavePrompt blank_name = save_prompt(std::nullopt, "x");
  blank_name.name = "   ";
  ASSERT_EQ(save(blank_name), "ok");
  EXPECT_EQ(column("SELECT name FROM prompts WHERE id=" + std::to_string(saved)), (std::vector<std::string>{""}));
}

TEST_F(PromptChangesTest, ReplacingAPromptKeepsItsCreationAndCopies) {
  sql("INSERT INTO prompts(id,bank_id,name,text,last_copied_at,copy_count,created_at,updated_at) "
      "VALUES (1,1,'Old','old',77,3,'2000-01-01T00:00:00.000Z','2000-01-01T00:00:00.000Z')");
  sql("INSERT INTO banks(id,name) VALUES (2,'Work')");
  change::SavePrompt change = save_prompt(1, "new text");
  change.bank_id = 2;
  change.name = "New";
  ASSERT_EQ(save(change), "ok");
  EXPECT_EQ(saved, 1);
  EXPECT_EQ(column("SELECT json_array(bank_id,name,text,last_copied_at,copy_count,created_at,updated_at>created_at) "
                   "FROM prompts"),
            (std::vector<std::string>{R"([2,"New","new text",77,3,"2000-01-01T00:00:00.000Z",1])"}));
}

// The clock comes from strftime, which this SQLite has (unixepoch('subsec') needs 3.42).
TEST_F(PromptChangesTest, CopyOrderValuesAreTheClockAndStrictlyIncrease) {
  ASSERT_EQ(save(save_prompt(std::nullopt, "a")), "ok");
  ASSERT_EQ(save(save_prompt(std::nullopt, "b")), "ok");
  const auto first = number("SELECT last_copied_at FROM prompts WHERE text='a'");
  const auto second = number("SELECT last_copied_at FROM prompts WHERE text='b'");
  EXPECT_GT(second, first);
  const auto now = number("SELECT CAST(strftime('%s','now') AS INTEGER)*1000000");
  EXPECT_GT(first, now - 60'000'000);
  EXPECT_LT(second, now + 60'000'000);

  ASSERT_TRUE(apply(change::RecordCopy{saved}));
  const auto copied = number("SELECT last_copied_at FROM prompts WHERE text='b'");
  EXPECT_GT(copied, second);
  EXPECT_EQ(number("SELECT COUNT(*) FROM prompts WHERE last_copied_at IS NULL"), 0);
}

TEST_F(PromptChangesTest, AStoredValueInTheFutureIsStillPassed) {
  sql("INSERT INTO prompts(id,bank_id,text,last_copied_at,updated_at) "
      "VALUES (1,1,'future',9000000000000000,'2000-01-01T00:00:00.000Z')");
  ASSERT_EQ(save(save_prompt(std::nullopt, "new")), "ok");
  EXPECT_EQ(number("SELECT last_copied_at FROM prompts WHERE text='new'"), 9000000000000001);

  ASSERT_TRUE(apply(change::RecordCopy{1}));
  ASSERT_TRUE(apply(change::RecordCopy{1}));
  EXPECT_EQ(column("SELECT json_array(last_copied_at,copy_count,updated_at) FROM prompts WHERE id=1"),
            (std::vector<std::string>{R"([9000000000000003,2,"2000-01-01T00:00:00.000Z"])"}));
}

TEST_F(PromptChangesTest, RecordCopyLeavesTheSelectionAlone) {
  sql("INSERT INTO prompts(id,bank_id,text) VALUES (1,1,'x'); INSERT INTO preference_prompt_types VALUES (3);");
  const std::string before = column("SELECT bank_id FROM preferences")[0];
  const auto result = apply(change::RecordCopy{1}, FollowSelection::Yes);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->prompt_id, std::nullopt);
  EXPECT_EQ(column("SELECT bank_id FROM preferences")[0], before);
  EXPECT_EQ(column("SELECT prompt_type_id FROM preference_prompt_types"), (std::vector<std::string>{"3"}));
}

TEST_F(PromptChangesTest, TagNamesAreTrimmedAndMatchedIgnoringAsciiCase) {
  ASSERT_EQ(save(save_prompt(std::nullopt, "a", {}, {"Work", " work ", "WORK"})), "ok");
  EXPECT_EQ(tags(), (std::vector<std::string>{"Work"}));
  EXPECT_EQ(tags_of(saved), (std::vector<std::string>{"Work"}));

  sql("INSERT INTO prompts(id,bank_id,text) VALUES (50,1,'b'); INSERT INTO tags(id,name) VALUES (60,'home');"
      "INSERT INTO prompt_tags VALUES (50,60);");
  ASSERT_EQ(save(save_prompt(std::nullopt, "c", {}, {"HOME", "Home", "\u00c4pfel", "\u00e4pfel"})), "ok");
  EXPECT_EQ(tags_of(saved), (std::vector<std::string>{"home", "\u00c4pfel", "\u00e4pfel"}));
}

TEST_F(PromptChangesTest, DroppedTagsGoWhenNoPromptCarriesThem) {
  sql("INSERT INTO prompts(id,bank_id,text) VALUES (1,1,'a'), (2,1,'b');"
      "INSERT INTO tags(id,name) VALUES (1,'mine'), (2,'shared');"
      "INSERT INTO prompt_tags VALUES (1,1), (1,2), (2,2);");
  ASSERT_EQ(save(save_prompt(1, "a")), "ok");
  EXPECT_EQ(tags(), (std::vector<std::string>{"shared"}));
  EXPECT_TRUE(tags_of(1).empty());
}

TEST_F(PromptChangesTest, TheTagLimitCountsAfterDroppedTagsAreGone) {
  sql("INSERT INTO prompts(id,bank_id,text) VALUES (1,1,'a'), (2,1,'b')");
  for (int i = 1; i <= 20; ++i) {
    sql("INSERT INTO tags(id,name) VALUES (" + std::to_string(i) + ",'t" + std::to_string(i) + "');" +
        "INSERT INTO prompt_tags VALUES (" + (i == 20 ? "1" : "2") + "," + std::to_string(i) + ")");
  }
  std::vector<std::string> kept_and_new;
  for (int i = 1; i <= 19; ++i) kept_and_new.push_back("t" + std::to_string(i));
  kept_and_new.push_back("new");
  const std::string before = state();
  EXPECT_EQ(save(save_prompt(2, "b", {}, kept_and_new)), "A library can have up to 20 tags.");
  EXPECT_EQ(state(), before);
  // Prompt 1 drops t20, which only it carried, so the new tag fits.
  ASSERT_EQ(save(save_prompt(1, "a", {}, {"new", "t1"})), "ok");
  EXPECT_EQ(tags_of(1), (std::vector<std::string>{"t1", "new"}));
  EXPECT_EQ(number("SELECT COUNT(*) FROM tags"), 20);
}

TEST_F(PromptChangesTest, TheSelectionFollowsTheSavedPromptOnlyWhenAsked) {
  sql("INSERT INTO banks(id,name) VALUES (2,'Work'); INSERT INTO preference_prompt_types VALUES (1);");
  change::SavePrompt change = save_prompt(std::nullopt, "x");
  change.bank_id = 2;
  change.prompt_type_id = 2;
  ASSERT_EQ(save(change, FollowSelection::No), "ok");
  EXPECT_EQ(number("SELECT bank_id FROM preferences"), 1);
  EXPECT_EQ(number("SELECT COUNT(*) FROM preference_prompt_types"), 1);
  ASSERT_EQ(save(change, FollowSelection::Yes), "ok");
  EXPECT_EQ(number("SELECT bank_id FROM preferences"), 2);
  EXPECT_EQ(number("SELECT COUNT(*) FROM preference_prompt_types"), 0);
}

}  // namespace
}  // namespace qs
