#include "library/bank_tag_type_changes.h"

#include <gtest/gtest.h>

#include "store_fixture.h"

namespace qs {
namespace {

using BankTagTypeTest = StoreTest;

constexpr const char* kOld = "2000-01-01T00:00:00.000Z";

std::vector<std::int64_t> prompt_ids(const LibrarySnapshot& snapshot) {
  std::vector<std::int64_t> ids;
  for (const Prompt& prompt : snapshot.prompts) ids.push_back(prompt.id);
  return ids;
}

TEST_F(BankTagTypeTest, ANewBankIsStoredTrimmedAndSelectedOnlyWhenTheSelectionFollows) {
  sql("INSERT INTO prompts(id,bank_id,text) VALUES (1,1,'x')");
  const auto desktop = apply(change::CreateBank{" \tTravel\xC2\xA0"}, FollowSelection::Yes);
  ASSERT_TRUE(desktop) << debug_text(desktop.error());
  const std::int64_t travel = number("SELECT id FROM banks WHERE name='Travel'");
  EXPECT_EQ(number("SELECT bank_id FROM preferences"), travel);
  EXPECT_TRUE(desktop->library->prompts.empty());

  sql("UPDATE preferences SET bank_id=1");
  const auto cli = apply(change::CreateBank{"Other"}, FollowSelection::No);
  ASSERT_TRUE(cli) << debug_text(cli.error());
  EXPECT_EQ(number("SELECT bank_id FROM preferences"), 1);
  EXPECT_EQ(prompt_ids(*cli->library), (std::vector<std::int64_t>{1}));
  EXPECT_EQ(cli->library->banks.size(), 3u);
}

TEST_F(BankTagTypeTest, RenamingABankInAnotherCaseRefreshesItsTime) {
  sql(std::string("UPDATE banks SET updated_at='") + kOld + "'");
  EXPECT_EQ(outcome(change::RenameBank{1, " PERSONAL "}), "ok");
  EXPECT_EQ(column("SELECT name FROM banks"), (std::vector<std::string>{"PERSONAL"}));
  EXPECT_NE(column("SELECT updated_at FROM banks")[0], kOld);
}

TEST_F(BankTagTypeTest, DeletingTheSelectedBankSelectsTheNextByNameInBothModes) {
  struct Case {
    std::int64_t selected;
    std::int64_t deleted;
    std::int64_t expected;
  };
  const Case cases[] = {{3, 3, 1}, {1, 1, 3}, {2, 1, 2}, {2, 3, 2}};
  for (const FollowSelection follow : {FollowSelection::Yes, FollowSelection::No}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "follow " << (follow == FollowSelection::Yes) << " selected " << c.selected
                                      << " deleted " << c.deleted);
      sql("UPDATE preferences SET bank_id=NULL; DELETE FROM prompts; DELETE FROM banks;"
          "DELETE FROM preference_prompt_types;"
          "INSERT INTO banks(id,name) VALUES (1,'a'),(2,'C'),(3,'B');"
          "INSERT INTO prompts(id,bank_id,text,prompt_type_id) VALUES"
          " (10,1,'x',1),(11,1,'y',2),(20,2,'z',1),(30,3,'w',1);"
          "INSERT INTO preference_prompt_types VALUES (1);" +
          std::string("UPDATE preferences SET bank_id=") + std::to_string(c.selected));
      const auto result = apply(change::DeleteBank{c.deleted}, follow);
      ASSERT_TRUE(result) << debug_text(result.error());
      EXPECT_EQ(result->library->preferences.bank_id, c.expected);
      const std::map<std::int64_t, std::vector<std::int64_t>> shown{{1, {10}}, {2, {20}}, {3, {30}}};
      EXPECT_EQ(prompt_ids(*result->library), shown.at(c.expected));
      EXPECT_EQ(result->library->banks.size(), 2u);
    }
  }
}

TEST_F(BankTagTypeTest, DeletingTheOnlyBankLeavesNoBankSelected) {
  sql("INSERT INTO prompts(id,bank_id,text) VALUES (1,1,'x')");
  const auto result = apply(change::DeleteBank{1}, FollowSelection::No);
  ASSERT_TRUE(result) << debug_text(result.error());
  EXPECT_EQ(result->library->preferences.bank_id, std::nullopt);
  EXPECT_TRUE(result->library->banks.empty());
  EXPECT_TRUE(result->library->prompts.empty());
}

TEST_F(BankTagTypeTest, DeletingABankTakesItsPromptsAndTheTagsOnlyTheyCarried) {
  sql("INSERT INTO banks(id,name) VALUES (2,'Work');"
      "INSERT INTO prompts(id,bank_id,text) VALUES (1,1,'keep {{s}}'),(2,2,'go {{own}}'),(3,2,'go too');"
      "INSERT INTO tags(id,name) VALUES (1,'shared'),(2,'only work');"
      "INSERT INTO prompt_tags VALUES (1,1),(2,1),(3,2);"
      "INSERT INTO blocks(id,prompt_id,key,mode) VALUES (10,2,'own','one'),(20,NULL,'s','one');"
      "INSERT INTO block_options(id,block_id,position,text) VALUES (100,10,0,'o'),(200,20,0,'s');"
      "INSERT INTO block_choices VALUES (2,100),(2,200),(1,200);"
      "INSERT INTO expanded_prompts VALUES (2),(1);");
  EXPECT_EQ(outcome(change::DeleteBank{2}), "ok");
  EXPECT_EQ(column("SELECT id FROM prompts"), (std::vector<std::string>{"1"}));
  EXPECT_EQ(column("SELECT name FROM tags"), (std::vector<std::string>{"shared"}));
  EXPECT_EQ(column("SELECT id FROM blocks"), (std::vector<std::string>{"20"}));
  EXPECT_EQ(column("SELECT id FROM block_options"), (std::vector<std::string>{"200"}));
  EXPECT_EQ(column("SELECT prompt_id FROM block_choices"), (std::vector<std::string>{"1"}));
  EXPECT_EQ(column("SELECT prompt_id FROM expanded_prompts"), (std::vector<std::string>{"1"}));
  EXPECT_EQ(number("SELECT bank_id FROM preferences"), 1);
}

TEST_F(BankTagTypeTest, TagRenamesAndDeletionsLeaveThePromptsTimes) {
  sql(std::string("INSERT INTO prompts(id,bank_id,text,updated_at) VALUES (1,1,'x','") + kOld + "');" +
      "INSERT INTO tags(id,name) VALUES (1,'red');INSERT INTO prompt_tags VALUES (1,1);");
  EXPECT_EQ(outcome(change::RenameTag{1, "  Crimson "}), "ok");
  EXPECT_EQ(column("SELECT name FROM tags"), (std::vector<std::string>{"Crimson"}));
  EXPECT_EQ(outcome(change::DeleteTag{1}), "ok");
  EXPECT_EQ(number("SELECT COUNT(*) FROM prompt_tags"), 0);
  EXPECT_EQ(column("SELECT updated_at FROM prompts"), (std::vector<std::string>{kOld}));
}

TEST_F(BankTagTypeTest, TheTenthTypeFitsAndTheLimitIsCheckedFirst) {
  sql("INSERT INTO prompt_types(name,icon,position) VALUES"
      " ('T4','music',3),('T5','music',4),('T6','music',5),('T7','music',6),('T8','music',7),('T9','music',8);"
      "INSERT INTO preference_prompt_types VALUES (1);");
  EXPECT_EQ(outcome(change::CreatePromptType{" Tenth ", "sparkles"}), "ok");
  EXPECT_EQ(column("SELECT name||','||icon||','||position FROM prompt_types WHERE id=10"),
            (std::vector<std::string>{"Tenth,sparkles,9"}));
  EXPECT_EQ(column("SELECT prompt_type_id FROM preference_prompt_types"), (std::vector<std::string>{"1"}));
  EXPECT_EQ(outcome(change::CreatePromptType{"", "bad"}), "You can create up to 10 prompt types.");
  EXPECT_EQ(number("SELECT COUNT(*) FROM prompt_types"), 10);
}

TEST_F(BankTagTypeTest, UpdatingATypeKeepsItsPosition) {
  EXPECT_EQ(outcome(change::UpdatePromptType{2, " Clips ", "camera"}), "ok");
  EXPECT_EQ(column("SELECT name||','||icon||','||position FROM prompt_types WHERE id=2"),
            (std::vector<std::string>{"Clips,camera,1"}));
}

TEST(PromptTypeIcon, OnlyThePickersNamesExactly) {
  for (const char* icon :
       {"file-text",   "code-2",         "video",     "image",     "chef-hat", "book-open", "pen-line",
        "briefcase",   "graduation-cap", "lightbulb", "palette",   "camera",   "music",     "gamepad-2",
        "heart-pulse", "dumbbell",       "plane",     "megaphone", "wrench",   "sparkles"}) {
    EXPECT_TRUE(check_prompt_type_icon(icon)) << icon;
  }
  for (const char* icon : {"", "Video", "video ", "code", "star"}) EXPECT_FALSE(check_prompt_type_icon(icon)) << icon;
}

}  // namespace
}  // namespace qs
