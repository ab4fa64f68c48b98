#include "library/apply_change.h"

#include <gtest/gtest.h>

#include "library/snapshot_read.h"
#include "store_fixture.h"

namespace qs {
namespace {

class ApplyChangeTest : public StoreTest {
 protected:
  void SetUp() override {
    sql("INSERT INTO banks(id,name) VALUES (2,'Work');"
        "INSERT INTO prompts(id,bank_id,text,prompt_type_id) VALUES (1,1,'a',1),(2,1,'b',2),(3,2,'c',1);"
        "INSERT INTO preference_prompt_types VALUES (1);");
  }
};

TEST_F(ApplyChangeTest, TheAnswerIsTheCommittedFilteredLibrary) {
  const auto result = apply(change::SetTheme{Theme::Dark});
  ASSERT_TRUE(result) << debug_text(result.error());
  EXPECT_FALSE(db().in_transaction());
  EXPECT_EQ(result->prompt_id, std::nullopt);
  ASSERT_EQ(result->library->prompts.size(), 1u);  // bank 1, type 1
  EXPECT_EQ(result->library->prompts[0].id, 1);
  EXPECT_EQ(*result->library, read_library_in_transaction(db()).value());
}

TEST_F(ApplyChangeTest, TheSelectionStaysWhenItDoesNotFollow) {
  const Change changes[] = {change::CreateBank{"New"}, change::MovePrompts{{1}, 2}, change::SetPromptsType{{1}, 3}};
  for (const Change& change : changes) {
    SCOPED_TRACE(change.index());
    const std::string before = column("SELECT IFNULL(bank_id,'-') FROM preferences")[0] + "|" +
                               column("SELECT group_concat(prompt_type_id) FROM preference_prompt_types")[0];
    const auto result = apply(change, FollowSelection::No);
    ASSERT_TRUE(result) << debug_text(result.error());
    EXPECT_EQ(column("SELECT IFNULL(bank_id,'-') FROM preferences")[0] + "|" +
                  column("SELECT group_concat(prompt_type_id) FROM preference_prompt_types")[0],
              before);
    for (const Prompt& prompt : result->library->prompts) {
      EXPECT_EQ(prompt.bank_id, 1);
      EXPECT_EQ(prompt.prompt_type_id, 1);
    }
  }
}

TEST_F(ApplyChangeTest, AFailureMidwayLeavesNoTrace) {
  // The old selection is deleted and type 2 inserted before 99 fails its foreign key.
  const std::string before = state();
  EXPECT_EQ(outcome(change::SelectPromptTypes{{99, 2}}), "This item no longer exists. Reload the library.");
  EXPECT_EQ(state(), before);
  EXPECT_FALSE(db().in_transaction());
}

TEST_F(ApplyChangeTest, AFailedReadUndoesTheArm) {
  sql_unchecked("UPDATE preferences SET interface_scale=85");
  EXPECT_EQ(outcome(change::SetTheme{Theme::Dark}), "The stored interface scale preference is invalid.");
  EXPECT_EQ(column("SELECT theme FROM preferences"), (std::vector<std::string>{"light"}));
  EXPECT_FALSE(db().in_transaction());
}

TEST_F(ApplyChangeTest, ALockedLibraryFailsBeforeAnyCheck) {
  Connection other = open_library(library_.path()).value();
  ASSERT_TRUE(other.execute("BEGIN IMMEDIATE"));
  ASSERT_TRUE(db().set_busy_timeout(0));
  EXPECT_EQ(outcome(change::CreateBank{""}), "database is locked");
  EXPECT_FALSE(db().in_transaction());
  ASSERT_TRUE(other.execute("ROLLBACK"));
  EXPECT_EQ(outcome(change::CreateBank{""}), "Enter a name.");
}

}  // namespace
}  // namespace qs
