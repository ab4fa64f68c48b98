// The page names the prompts it acts on by id and creation time: once another program has deleted
// the newest prompt and made a new one, which SQLite gives the same id, a change meant for the
// deleted one leaves the new one alone.
#include "store_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace qs {
namespace {

// The creation time SetUp stores for prompt 2. make_again gives its new prompt 2 a time five
// seconds later, so the id still matches while the time does not.
constexpr const char* kShown = "2024-05-01T10:00:00.000Z";
constexpr const char* kSelectedGone = "A selected prompt no longer exists. Reload the library.";
constexpr const char* kItemGone = "This item no longer exists. Reload the library.";

struct ShownCase {
  const char* what;
  // Builds the change from a creation time, so each row can leave the time to the test that uses
  // it. The lambdas capture nothing, which lets them convert to this plain function pointer.
  Change (*change)(const char* created_at);
  const char* refusal;
};

// Pairs by position with the ids {1, 2} of the cases. The first entry is the time stored for
// prompt 1, so of the two prompts just the second can fail to match.
std::vector<std::string> times(const char* created_at) { return {"2024-05-01T09:00:00.000Z", created_at}; }

// The changes that take a list of prompts expect kSelectedGone, those that take one prompt expect
// kItemGone. Each row must alter something in the rows of SetUp, since a test below compares the
// state before and after.
const ShownCase kCases[] = {
    {"deletePrompts",
     [](const char* t) -> Change {
       return change::DeletePrompts{{1, 2}, times(t)};
     },
     kSelectedGone},
    {"movePrompts",
     [](const char* t) -> Change {
       // Both prompts start in bank 1, so the move to bank 2 shows in the state.
       return change::MovePrompts{{1, 2}, 2, times(t)};
     },
     kSelectedGone},
    {"setPromptsType",
     [](const char* t) -> Change {
       return change::SetPromptsType{{1, 2}, 2, times(t)};
     },
     kSelectedGone},
    {"tagPrompts",
     [](const char* t) -> Change {
       return change::TagPrompts{{1, 2}, "new", times(t)};
     },
     kSelectedGone},
    {"untagPrompts",
     [](const char* t) -> Change {
       // Tag 1 is on both prompts in SetUp, and make_again puts it on the new prompt 2 too, so an
       // untagging that reached the wrong prompt would show.
       return change::UntagPrompts{{1, 2}, 1, times(t)};
     },
     kSelectedGone},
    {"recordCopy",
     [](const char* t) -> Change {
       return change::RecordCopy{2, t};
     },
     kItemGone},
    {"setChoice",
     [](const char* t) -> Change {
       // Option 30 belongs to the shared block x, which prompt 2 uses through {{x}}. The option's
       // own text is left out here, so the prompt's time is what decides.
       return change::SetChoice{2, 30, true, t};
     },
     kItemGone},
    {"setPromptExpanded",
     [](const char* t) -> Change {
       return change::SetPromptExpanded{2, true, t};
     },
     kItemGone},
};

class ShownPromptTest : public StoreTest, public ::testing::WithParamInterface<ShownCase> {
 protected:
  // Prompt 2 has the highest id, which make_again needs: SQLite gives a row inserted without an id
  // the largest id in the table plus one.
  void SetUp() override {
    sql(std::string("INSERT INTO banks(id,name) VALUES (2,'Work');"
                    "INSERT INTO prompts(id,bank_id,name,text,created_at) VALUES"
                    " (1,1,'Kept','{{x}}','2024-05-01T09:00:00.000Z'), (2,1,'Agent draft A','{{x}}','") +
        kShown +
        "');"
        "INSERT INTO tags(id,name) VALUES (1,'t'); INSERT INTO prompt_tags VALUES (1,1),(2,1);"
        "INSERT INTO blocks(id,prompt_id,key,mode) VALUES (20,NULL,'x','one');"
        "INSERT INTO block_options(id,block_id,position,text) VALUES (30,20,0,'o');");
  }

  // Another program deletes the newest prompt and makes one, which takes its id.
  void make_again() {
    // With prompt 2 gone the largest id is 1, so the insert without an id gets 1 + 1 = 2. The tag
    // is put on the new prompt so that it resembles the deleted one in everything but name and
    // time.
    sql("DELETE FROM prompts WHERE id=2;"
        "INSERT INTO prompts(bank_id,name,text,created_at) VALUES (1,'Agent final "
        "B','{{x}}','2024-05-01T10:00:05.000Z');"
        "INSERT INTO prompt_tags VALUES (2,1)");
    // Without the reused id the tests that call this would prove nothing. A failed ASSERT returns
    // from this function alone; the calling test goes on, already marked as failed.
    ASSERT_EQ(number("SELECT id FROM prompts WHERE name='Agent final B'"), 2);
  }
};

// Prompt 1 still matches its time in the list cases. Comparing the whole state shows that one
// stale entry stops the change for the other prompt as well, with nothing half done.
TEST_P(ShownPromptTest, LeavesAPromptMadeLaterUnderTheIdAlone) {
  SCOPED_TRACE(GetParam().what);
  make_again();
  const std::string before = state();
  EXPECT_EQ(outcome(GetParam().change(kShown)), GetParam().refusal);
  EXPECT_EQ(state(), before);
}

// The counterpart of the refusal above, with the same arguments and no make_again. The state must
// differ afterwards, so an "ok" that did nothing would fail.
TEST_P(ShownPromptTest, ActsOnThePromptMadeAtTheTimeShown) {
  SCOPED_TRACE(GetParam().what);
  const std::string before = state();
  EXPECT_EQ(outcome(GetParam().change(kShown)), "ok");
  EXPECT_NE(state(), before);
}

// gtest builds each test's name from this text, so the names have to be unique and free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(Kinds, ShownPromptTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.what); });

// Lends SetUp and make_again to tests that have no parameter. These are TEST_F tests, so they must
// not call GetParam, which has no value there.
class ShownPromptListTest : public ShownPromptTest {};

// Two ids come with one time. The lists are matched by position, so a shorter list of times is
// refused instead of being applied to the ids it covers.
TEST_F(ShownPromptListTest, EachIdNeedsItsTime) {
  EXPECT_EQ(outcome(change::DeletePrompts{{1, 2}, std::vector<std::string>{kShown}}),
            "Each selected prompt needs the time it was made.");
}

// Leaving the times out turns the check off: the prompt made later under id 2 is deleted, and
// prompt 1 stays.
TEST_F(ShownPromptListTest, WithoutTimesAnyPromptOfTheIdIsTheOne) {
  make_again();
  EXPECT_EQ(outcome(change::DeletePrompts{{2}}), "ok");
  EXPECT_EQ(column("SELECT name FROM prompts"), (std::vector<std::string>{"Kept"}));
}

// Banks and tags are named by id and the name the page showed.
struct NamedCase {
  const char* what;
  const char* shown;  // the name of the record the page showed
  // Takes the shown name, or std::nullopt to name the record by id alone; the tests below use
  // both.
  Change (*change)(change::ShownName shown);
};

// The cases aim at bank 3 and tag 2, the ids that make_again hands to other records. All of them
// expect the same refusal, so no sentence is kept per row.
const NamedCase kNamedCases[] = {
    {"renameBank", "Scratch",
     [](change::ShownName n) -> Change {
       return change::RenameBank{3, "Renamed", n};
     }},
    {"deleteBank", "Scratch",
     [](change::ShownName n) -> Change {
       return change::DeleteBank{3, n};
     }},
    {"renameTag", "draft",
     [](change::ShownName n) -> Change {
       return change::RenameTag{2, "renamed", n};
     }},
    {"deleteTag", "draft",
     [](change::ShownName n) -> Change {
       return change::DeleteTag{2, n};
     }},
    {"movePrompts", "Scratch",
     [](change::ShownName n) -> Change {
       // The prompt times are std::nullopt, so the name of the target bank is the one thing that
       // can be out of date. The untagPrompts case does the same with its tag.
       return change::MovePrompts{{1}, 3, std::nullopt, n};
     }},
    {"untagPrompts", "draft",
     [](change::ShownName n) -> Change {
       return change::UntagPrompts{{1}, 2, std::nullopt, n};
     }},
};

class ShownNameTest : public StoreTest, public ::testing::WithParamInterface<NamedCase> {
 protected:
  // Bank 3 "Scratch" and tag 2 "draft" are the newest: another program deletes them and makes
  // "Secret" and "urgent", which take their ids.
  void SetUp() override {
    // Prompt 2 lies in bank 3 and tag 2 is on prompt 1, so each case has something to change when
    // the name matches.
    sql("INSERT INTO banks(id,name) VALUES (2,'Work'), (3,'Scratch');"
        "INSERT INTO prompts(id,bank_id,name,text) VALUES (1,1,'Kept','t'), (2,3,'In scratch','t');"
        "INSERT INTO tags(id,name) VALUES (1,'mail'), (2,'draft'); INSERT INTO prompt_tags VALUES (1,1),(1,2)");
  }
  void make_again() {
    // The old bank and tag go first, so that the inserts without an id get 2 + 1 = 3 and 1 + 1 =
    // 2. The new records are put to use at once, prompt 2 in the bank and the tag on prompt 1, so
    // a deletion that hit them would show in the state.
    sql("DELETE FROM prompts WHERE id=2; DELETE FROM banks WHERE id=3; INSERT INTO banks(name) VALUES ('Secret');"
        "INSERT INTO prompts(id,bank_id,name,text) VALUES (2,3,'Secret one','t');"
        "DELETE FROM tags WHERE id=2; INSERT INTO tags(name) VALUES ('urgent'); INSERT INTO prompt_tags VALUES (1,2)");
    // Checks both reused ids in one sum: bank 3 plus tag 2 gives 5.
    ASSERT_EQ(number("SELECT id FROM banks WHERE name='Secret'") + number("SELECT id FROM tags WHERE name='urgent'"),
              5);
  }
};

// The refusal is kItemGone also for movePrompts and untagPrompts: what is gone is the bank or the
// tag, while the selected prompt 1 still exists.
TEST_P(ShownNameTest, LeavesARecordMadeLaterUnderTheIdAlone) {
  SCOPED_TRACE(GetParam().what);
  make_again();
  const std::string before = state();
  EXPECT_EQ(outcome(GetParam().change(GetParam().shown)), kItemGone);
  EXPECT_EQ(state(), before);
}

TEST_P(ShownNameTest, ActsOnTheRecordOfTheNameShown) {
  SCOPED_TRACE(GetParam().what);
  const std::string before = state();
  EXPECT_EQ(outcome(GetParam().change(GetParam().shown)), "ok");
  EXPECT_NE(state(), before);
}

// With no name given the id decides, so the change goes through although the bank and the tag are
// now different records.
TEST_P(ShownNameTest, WithoutANameAnyRecordOfTheIdIsTheOne) {
  SCOPED_TRACE(GetParam().what);
  make_again();
  EXPECT_EQ(outcome(GetParam().change(std::nullopt)), "ok");
}

INSTANTIATE_TEST_SUITE_P(Kinds, ShownNameTest, ::testing::ValuesIn(kNamedCases),
                         [](const auto& info) { return std::string(info.param.what); });

// A deletion of a bank or a tag carries what its question counted: the number of prompts, and
// those of them the page held. Bank 3 "Scratch" holds prompt 2; tag 2 "draft" is on prompt 1.
struct ReachCase {
  const char* what;
  const char* meanwhile;  // what another program did after the question was shown
  // A finished value and not a function as in the tables above, because the count, ids and times
  // are fixed for each row.
  Change change;
  const char* outcome;
};

// The time of both prompts in SetUp, and the time the two helpers below send for each id, so an
// untouched prompt matches by id and time.
constexpr const char* kMadeAt = "2024-05-01T10:00:00.000Z";
constexpr const char* kBankReachesMore = "This bank now holds prompts you were not asked about.";
constexpr const char* kTagReachesMore = "This tag is now on prompts you were not asked about.";

// The count and the ids are separate because the page may hold fewer prompts than the question
// counted: a count of 1 with no ids means one prompt the page could not name. Each id gets a time,
// as the deletion demands.
change::DeleteBank bank_as_asked(std::int64_t count, std::vector<std::int64_t> ids) {
  std::vector<std::string> times(ids.size(), kMadeAt);
  return {3, "Scratch", count, std::move(ids), std::move(times)};
}

change::DeleteTag tag_as_asked(std::int64_t count, std::vector<std::int64_t> ids) {
  std::vector<std::string> times(ids.size(), kMadeAt);
  return {2, "draft", count, std::move(ids), std::move(times)};
}

// With ids, each prompt reached must be one of those shown. A bank made again holds one prompt,
// numbered 2 as before, so count and id both match 1 and {2}; its time, five seconds later, gives
// it away. The tag made again is also on one prompt, but on 2 where 1 was shown. With no ids the
// count decides: 1 was counted, and a second prompt makes 2, which is refused. Fewer prompts than
// counted are fine, and without a count nothing is compared.
const ReachCase kReachCases[] = {
    {"BankAsAsked", "", bank_as_asked(1, {2}), "ok"},
    {"BankWithAPromptSavedIntoIt", "INSERT INTO prompts(bank_id,text) VALUES (3,'agent')", bank_as_asked(1, {2}),
     kBankReachesMore},
    {"BankWithAPromptMovedIntoIt", "UPDATE prompts SET bank_id=3 WHERE id=1", bank_as_asked(1, {2}), kBankReachesMore},
    {"BankMadeAgainWithAPromptUnderTheShownId",
     "DELETE FROM prompts WHERE id=2; DELETE FROM banks WHERE id=3; INSERT INTO banks(name) VALUES ('Scratch');"
     "INSERT INTO prompts(bank_id,text,created_at) VALUES (3,'agent','2024-05-01T10:00:05.000Z')",
     bank_as_asked(1, {2}), kBankReachesMore},
    {"BankThatLostAPrompt", "DELETE FROM prompts WHERE id=2", bank_as_asked(1, {2}), "ok"},
    {"BankCountedButNotHeld", "", bank_as_asked(1, {}), "ok"},
    {"BankCountedButNotHeldWithOneMore", "INSERT INTO prompts(bank_id,text) VALUES (3,'agent')", bank_as_asked(1, {}),
     kBankReachesMore},
    {"BankOfTheCommandLine", "INSERT INTO prompts(bank_id,text) VALUES (3,'agent')", change::DeleteBank{3}, "ok"},
    {"BankWithoutTheTimes", "", change::DeleteBank{3, "Scratch", 1, std::vector<std::int64_t>{2}},
     "Each prompt shown needs the time it was made."},
    {"TagAsAsked", "", tag_as_asked(1, {1}), "ok"},
    {"TagPutOnAnotherPrompt", "INSERT INTO prompt_tags VALUES (2,2)", tag_as_asked(1, {1}), kTagReachesMore},
    {"TagMadeAgainOnAnotherPrompt",
     "DELETE FROM tags WHERE id=2; INSERT INTO tags(name) VALUES ('draft'); INSERT INTO prompt_tags VALUES (2,2)",
     tag_as_asked(1, {1}), kTagReachesMore},
    {"TagTakenOffItsPrompt", "DELETE FROM prompt_tags WHERE tag_id=2", tag_as_asked(1, {1}), "ok"},
    {"TagOfTheCommandLine", "INSERT INTO prompt_tags VALUES (2,2)", change::DeleteTag{2}, "ok"},
};

class ShownReachTest : public StoreTest, public ::testing::WithParamInterface<ReachCase> {
 protected:
  void SetUp() override {
    sql(std::string("INSERT INTO banks(id,name) VALUES (2,'Work'), (3,'Scratch');"
                    "INSERT INTO prompts(id,bank_id,name,text,created_at) VALUES"
                    " (1,1,'Kept','t','") +
        kMadeAt + "'), (2,3,'In scratch','t','" + kMadeAt +
        "');"
        "INSERT INTO tags(id,name) VALUES (1,'mail'), (2,'draft'); INSERT INTO prompt_tags VALUES (1,1),(1,2)");
  }
};

// The state is taken after the other program's change, so a difference can come from the deletion
// alone. A refusal must leave it as it was; an "ok" must remove the record and everything that
// hung on it.
TEST_P(ShownReachTest, ADeletionReachesNoMoreThanItsQuestionCounted) {
  const ReachCase& c = GetParam();
  sql(c.meanwhile);
  const std::string before = state();
  EXPECT_EQ(outcome(c.change), c.outcome);
  if (std::string_view(c.outcome) != "ok") {
    EXPECT_EQ(state(), before);
  } else if (std::holds_alternative<change::DeleteBank>(c.change)) {
    // Neither count can be negative, so a sum of 0 means that the bank and its prompts are both
    // gone.
    EXPECT_EQ(number("SELECT COUNT(*) FROM banks WHERE id=3") + number("SELECT COUNT(*) FROM prompts WHERE bank_id=3"),
              0);
  } else {
    EXPECT_EQ(
        number("SELECT COUNT(*) FROM tags WHERE id=2") + number("SELECT COUNT(*) FROM prompt_tags WHERE tag_id=2"), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ShownReachTest, ::testing::ValuesIn(kReachCases),
                         [](const auto& info) { return std::string(info.param.what); });

// The page names an option by id and the text it showed: another program that sent a block's
// options anew gave the new ones the ids of the old.
TEST_F(ShownPromptListTest, AChoiceLeavesAnOptionMadeLaterUnderTheIdAlone) {
  // Option 30 comes back under its old id with the text p in place of o. Prompt 2 keeps its time
  // kShown, so the option's text alone decides the two calls that follow.
  sql("DELETE FROM block_options WHERE id=30; INSERT INTO block_options(id,block_id,position,text) VALUES "
      "(30,20,0,'p')");
  const std::string before = state();
  EXPECT_EQ(outcome(change::SetChoice{2, 30, true, kShown, "o"}), kItemGone);
  EXPECT_EQ(state(), before);
  EXPECT_EQ(outcome(change::SetChoice{2, 30, true, kShown, "p"}), "ok");
  EXPECT_EQ(column("SELECT option_id FROM block_choices WHERE prompt_id=2"), (std::vector<std::string>{"30"}));
  // Without a text, the option of the id is the one.
  EXPECT_EQ(outcome(change::SetChoice{2, 30, false, kShown}), "ok");
}

}  // namespace
}  // namespace qs
