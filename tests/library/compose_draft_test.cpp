/*
 * Checks that a draft's text is composed with the draft's own blocks first and the shared blocks
 * of the store after them. Each test starts from a small seeded library, passes a text with blocks
 * and chosen option ids to the composer, and compares the text that comes back or looks at the
 * error. The last tests cover the reading itself: that it reports a failure for any text, and
 * which transaction it runs in.
 */
#include "library/compose_draft.h"

#include "block_builders.h"
#include "store_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qs {
namespace {

class ComposeDraftTest : public StoreTest {
 protected:
  // Blocks 10 and 12 have no prompt and so are shared, while 11 belongs to prompt 1. The key
  // 'Name' is capitalised so that {{name}} also shows that case does not matter.
  void SetUp() override {
    sql(R"(
      INSERT INTO prompts(id,bank_id,text) VALUES (1,1,'{{x}}');
      INSERT INTO blocks(id,prompt_id,key,mode) VALUES (10,NULL,'Name','fixed'), (11,1,'x','fixed'),
        (12,NULL,'tone','one');
      INSERT INTO block_options(id,block_id,position,text) VALUES (100,10,0,'Bob'), (110,11,0,'own'),
        (120,12,0,'formal'), (121,12,1,'warm');
    )");
  }

  std::string compose(std::string_view text, std::vector<Block> blocks = {}, std::vector<std::int64_t> chosen = {}) {
    const auto composed = compose_draft_text(db(), text, blocks, chosen);
    EXPECT_TRUE(composed) << debug_text(composed.error());
    return composed.value_or("<error>");
  }
};

TEST_F(ComposeDraftTest, DraftBlocksComeFirstThenStoredSharedBlocks) {
  const Block ann = block("name", BlockMode::Fixed, {option("Ann")});
  EXPECT_EQ(compose("Dear {{name}},", {ann}), "Dear Ann,");
  EXPECT_EQ(compose("Dear {{name}},"), "Dear Bob,");
  // Marked shared and carrying the stored block's id, it is still the draft's own.
  EXPECT_EQ(compose("Dear {{name}},", {block("name", BlockMode::Fixed, {option("Ann", 100)}, 10, true)}), "Dear Ann,");
  // Of two draft blocks with equal keys the first serves.
  EXPECT_EQ(compose("Dear {{name}},", {ann, block("NAME", BlockMode::Fixed, {option("Cy")})}), "Dear Ann,");
  // Own blocks of saved prompts never take part.
  EXPECT_EQ(compose("Hello {{x}}!"), "Hello!");
}

TEST_F(ComposeDraftTest, ChosenIdsAreASet) {
  EXPECT_EQ(compose("Be {{tone}}.", {}, {121, 121, 99}), "Be warm.");
  const Block draft = block("pick", BlockMode::One, {option("new"), option("five", 5)});
  EXPECT_EQ(compose("Pick {{pick}}.", {draft}, {5, 5, 99}), "Pick five.");
  // This draft option has no id, so 5 matches nothing; the marker goes together with the space
  // before it.
  EXPECT_EQ(compose("Pick {{pick}}.", {block("pick", BlockMode::One, {option("new")})}, {5}), "Pick.");
}

TEST_F(ComposeDraftTest, TextsWithoutMarkersComeBackUnchanged) {
  EXPECT_EQ(compose(""), "");
  EXPECT_EQ(compose("plain  text\n"), "plain  text\n");
}

TEST_F(ComposeDraftTest, AFailedReadIsTheAnswerWhateverTheText) {
  // The prompt id is text where a number or NULL belongs, so reading the blocks fails even for a
  // text that has no marker to fill.
  sql_unchecked("INSERT INTO blocks(id,prompt_id,key,mode) VALUES (50,'not an id','k','one')");
  for (const char* text : {"", "plain", "{{tone}}"}) {
    const auto composed = compose_draft_text(db(), text, {}, {});
    ASSERT_FALSE(composed.has_value()) << text;
    EXPECT_NE(composed.error().as_database(), nullptr);
    EXPECT_FALSE(db().in_transaction());
  }
}

TEST_F(ComposeDraftTest, ReadsInsideTheCallersTransactionOrItsOwn) {
  EXPECT_EQ(compose("{{tone}}", {}, {120}), "formal");
  EXPECT_FALSE(db().in_transaction());
  auto transaction = Transaction::begin(db(), Transaction::Kind::Immediate);
  ASSERT_TRUE(transaction);
  // Not committed yet, so "stiff" can only come back if the read joins the caller's transaction.
  sql("UPDATE block_options SET text='stiff' WHERE id=120");
  EXPECT_EQ(compose("{{tone}}", {}, {120}), "stiff");
  EXPECT_TRUE(db().in_transaction());
}

}  // namespace
}  // namespace qs
