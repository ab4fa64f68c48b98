#include "library/bulk_prompt_changes.h"

#include <gtest/gtest.h>

#include "store_fixture.h"

namespace qs {
namespace {

constexpr const char* kOld = "2000-01-01T00:00:00.000Z";

class BulkPromptChangesTest : public StoreTest {
 protected:
  void SetUp() override {
    sql(std::string("INSERT INTO banks(id,name) VALUES (2,'Work');"
                    "INSERT INTO prompts(id,bank_id,text,prompt_type_id,updated_at) VALUES"
                    " (1,1,'one',1,'") +
        kOld + "'),(2,1,'two',1,'" + kOld + "'),(3,1,'three',2,'" + kOld + "'),(5,2,'five',NULL,'" + kOld + "');");
  }

  // The ids of the prompts whose updated_at moved.
  std::vector<std::string> touched() {
    return column(std::string("SELECT id FROM prompts WHERE updated_at<>'") + kOld + "' ORDER BY id");
  }
};

TEST_F(BulkPromptChangesTest, TheListIsSortedAndEachPromptChangedOnce) {
  EXPECT_EQ(outcome(change::SetPromptsType{{5, 5, 3}, 3}), "ok");
  EXPECT_EQ(column("SELECT id||':'||IFNULL(prompt_type_id,'-') FROM prompts ORDER BY id"),
            (std::vector<std::string>{"1:1", "2:1", "3:3", "5:3"}));
  EXPECT_EQ(touched(), (std::vector<std::string>{"3", "5"}));
  const auto ids = [&] {
    auto transaction = Transaction::begin(db(), Transaction::Kind::Deferred).value();
    return check_prompt_selection(db(), {5, 1, 5, 3, 1}).value();
  }();
  EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 3, 5}));
}

TEST_F(BulkPromptChangesTest, DeletingTakesEverythingOfThePromptAndItsOnlyTags) {
  sql("INSERT INTO tags(id,name) VALUES (1,'alone'),(2,'kept');"
      "INSERT INTO prompt_tags VALUES (5,1),(5,2),(1,2);"
      "INSERT INTO blocks(id,prompt_id,key,mode) VALUES (10,5,'own','one'),(20,NULL,'s','one');"
      "INSERT INTO block_options(id,block_id,position,text) VALUES (100,10,0,'o'),(200,20,0,'s');"
      "INSERT INTO block_choices VALUES (5,100),(5,200);"
      "INSERT INTO expanded_prompts VALUES (5);"
      "UPDATE preferences SET bank_id=2;");
  const auto result = apply(change::DeletePrompts{{5}});
  ASSERT_TRUE(result) << debug_text(result.error());
  EXPECT_EQ(result->library->preferences.bank_id, 2);
  EXPECT_EQ(result->library->banks[1], (Bank{2, "Work", 0}));
  EXPECT_EQ(column("SELECT name FROM tags"), (std::vector<std::string>{"kept"}));
  EXPECT_EQ(column("SELECT id FROM blocks"), (std::vector<std::string>{"20"}));
  EXPECT_EQ(number("SELECT COUNT(*) FROM block_choices"), 0);
  EXPECT_EQ(number("SELECT COUNT(*) FROM expanded_prompts"), 0);
}

TEST_F(BulkPromptChangesTest, MovingStampsEveryPromptAndTheSelectionFollowsOnlyASelectedBank) {
  struct Case {
    const char* selected;
    FollowSelection follow;
    std::optional<std::int64_t> expected;
  };
  const Case cases[] = {
      {"1", FollowSelection::Yes, 2}, {"NULL", FollowSelection::Yes, std::nullopt}, {"1", FollowSelection::No, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.selected << " " << (c.follow == FollowSelection::Yes));
    sql(std::string("UPDATE preferences SET bank_id=") + c.selected);
    const auto result = apply(change::MovePrompts{{1, 5}, 2}, c.follow);
    ASSERT_TRUE(result) << debug_text(result.error());
    EXPECT_EQ(result->library->preferences.bank_id, c.expected);
  }
  EXPECT_EQ(column("SELECT bank_id FROM prompts ORDER BY id"), (std::vector<std::string>{"2", "1", "1", "2"}));
  EXPECT_EQ(touched(), (std::vector<std::string>{"1", "5"}));  // 5 was in that bank already
}

TEST_F(BulkPromptChangesTest, RetypingClearsATypeSelectionThatWouldHideThePrompts) {
  struct Case {
    std::optional<std::int64_t> type;
    FollowSelection follow;
    std::vector<std::string> selection_after;
  };
  const Case cases[] = {
      {2, FollowSelection::Yes, {"1", "2"}},  // selected: the selection stays
      {3, FollowSelection::Yes, {}},          // not selected
      {std::nullopt, FollowSelection::Yes, {}},
      {std::nullopt, FollowSelection::No, {"1", "2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type.value_or(-1) << " " << (c.follow == FollowSelection::Yes));
    sql("DELETE FROM preference_prompt_types; INSERT INTO preference_prompt_types VALUES (1),(2);");
    EXPECT_EQ(outcome(change::SetPromptsType{{1, 2}, c.type}, c.follow), "ok");
    EXPECT_EQ(column("SELECT prompt_type_id FROM preference_prompt_types ORDER BY 1"), c.selection_after);
  }
  EXPECT_EQ(column("SELECT IFNULL(prompt_type_id,'-') FROM prompts WHERE id IN (1,2)"),
            (std::vector<std::string>{"-", "-"}));
}

TEST_F(BulkPromptChangesTest, TaggingUsesTheTagOfAnEqualNameAndStampsOnlyNewLinks) {
  sql("INSERT INTO tags(id,name) VALUES (1,'work');INSERT INTO prompt_tags VALUES (2,1);");
  EXPECT_EQ(outcome(change::TagPrompts{{1, 2}, " \xC2\xA0WORK "}), "ok");
  EXPECT_EQ(column("SELECT id||':'||name FROM tags"), (std::vector<std::string>{"1:work"}));
  EXPECT_EQ(column("SELECT prompt_id FROM prompt_tags ORDER BY 1"), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(touched(), (std::vector<std::string>{"1"}));

  EXPECT_EQ(outcome(change::TagPrompts{{3}, "  New Tag "}), "ok");
  EXPECT_EQ(column("SELECT name FROM tags ORDER BY id"), (std::vector<std::string>{"work", "New Tag"}));
}

TEST_F(BulkPromptChangesTest, ALibraryHoldsAtMostTwentyTags) {
  std::string tags =
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<20) "
      "INSERT INTO tags(id,name) SELECT i,'tag'||i FROM n;"
      "INSERT INTO prompt_tags SELECT 5,id FROM tags;";
  sql(tags);
  EXPECT_EQ(outcome(change::TagPrompts{{1}, "one more"}), "A library can have up to 20 tags.");
  EXPECT_EQ(number("SELECT COUNT(*) FROM tags"), 20);
  EXPECT_EQ(outcome(change::TagPrompts{{1}, "TAG7"}), "ok");
  EXPECT_EQ(column("SELECT tag_id FROM prompt_tags WHERE prompt_id=1"), (std::vector<std::string>{"7"}));
}

TEST_F(BulkPromptChangesTest, UntaggingTheLastCarriersDeletesTheTag) {
  sql("INSERT INTO tags(id,name) VALUES (1,'red'),(2,'blue');"
      "INSERT INTO prompt_tags VALUES (1,1),(2,1),(3,2);");
  EXPECT_EQ(outcome(change::UntagPrompts{{1, 5}, 1}), "ok");
  EXPECT_EQ(touched(), (std::vector<std::string>{"1"}));
  EXPECT_EQ(column("SELECT name FROM tags ORDER BY id"), (std::vector<std::string>{"red", "blue"}));
  EXPECT_EQ(outcome(change::UntagPrompts{{2}, 1}), "ok");
  EXPECT_EQ(column("SELECT name FROM tags ORDER BY id"), (std::vector<std::string>{"blue"}));
}

}  // namespace
}  // namespace qs
