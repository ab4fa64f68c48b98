/*
 * Checks how the library is read into one snapshot. Most tests write rows with SQL, read them back
 * through read_library or read_library_in_transaction and compare the result: which prompts the
 * stored selection keeps, their order, the preferences, and the blocks with the prompts that use
 * them. read_library is called inside a transaction the test opens, while
 * read_library_in_transaction opens and ends its own. The last tests call the helpers for labels,
 * name order and used blocks directly, without a database.
 */
#include "library/snapshot_read.h"

#include "library/prompt_completion.h"
#include "library/shared_block_users.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "store_fixture.h"

namespace qs {
namespace {

// Keeps the order of the snapshot, so a comparison with a list checks the order of the prompts as
// well as their presence.
std::vector<std::int64_t> prompt_ids(const LibrarySnapshot& snapshot) {
  std::vector<std::int64_t> ids;
  for (const Prompt& prompt : snapshot.prompts) ids.push_back(prompt.id);
  return ids;
}

// The result points into the snapshot, which must outlive it; a temporary snapshot lasts to the
// end of the full expression. An id that is not there fails the test and yields an empty block, so
// the caller can go on without a null check.
const SharedBlock& shared_with_id(const LibrarySnapshot& snapshot, std::int64_t id) {
  for (const SharedBlock& shared : snapshot.shared_blocks) {
    if (shared.block.id == id) return shared;
  }
  ADD_FAILURE() << "no shared block " << id;
  static const SharedBlock none;
  return none;
}

class SnapshotReadTest : public StoreTest {
 protected:
  // read_library inside a read transaction of the test's own.
  LibrarySnapshot read(PromptFilter filter) {
    // Held in a local, so the transaction ends when this helper returns. SQLite does not nest
    // transactions, and tests call the helper several times on the same connection.
    auto transaction = Transaction::begin(db(), Transaction::Kind::Deferred).value();
    auto snapshot = read_library(db(), filter);
    EXPECT_TRUE(snapshot) << debug_text(snapshot.error());
    // A failed read has been reported by now; the empty snapshot lets the test run on instead of
    // stopping at a missing value.
    return snapshot.value_or(LibrarySnapshot{});
  }
};

TEST_F(SnapshotReadTest, ANewLibraryReadsItsSeedRows) {
  const LibrarySnapshot snapshot = read(PromptFilter::StoredSelection);
  ASSERT_EQ(snapshot.prompt_types.size(), 3u);
  EXPECT_EQ(snapshot.prompt_types[0], (PromptType{1, "Code", "code-2"}));
  EXPECT_EQ(snapshot.prompt_types[2], (PromptType{3, "Image", "image"}));
  EXPECT_EQ(snapshot.banks, (std::vector<Bank>{{1, "Personal", 0}}));
  EXPECT_TRUE(snapshot.tags.empty());
  EXPECT_TRUE(snapshot.prompts.empty());
  EXPECT_TRUE(snapshot.shared_blocks.empty());
  // The stored preferences of a new library equal the defaults of the struct except for the bank,
  // which is set to the seeded one.
  Preferences expected;
  expected.bank_id = 1;
  EXPECT_EQ(snapshot.preferences, expected);
}

// Bank 1 holds prompts 1 and 2, bank 2 holds 3 and 4; types 1, none, 2 and 1 follow in id order.
// Each case stores a selection and checks the prompts it lets through, while the banks, the tags
// and their counts must come out the same for all.
TEST_F(SnapshotReadTest, TheFilterKeepsTheSelectionsPromptsAndNothingElse) {
  sql("INSERT INTO banks(id,name) VALUES (2,'Work');"
      "INSERT INTO prompts(id,bank_id,name,text,prompt_type_id,created_at) VALUES"
      " (1,1,'one','text one',1,'2024-01-01T00:00:01.000Z'),"
      " (2,1,'two','text two',NULL,'2024-01-01T00:00:02.000Z'),"
      " (3,2,'three','text three',2,'2024-01-01T00:00:03.000Z'),"
      " (4,2,'four','text four',1,'2024-01-01T00:00:04.000Z');"
      "INSERT INTO tags(id,name) VALUES (1,'red'),(2,'Blue');"
      "INSERT INTO prompt_tags VALUES (1,1),(3,1),(3,2);");
  struct Case {
    std::optional<std::int64_t> bank;
    const char* stored_types;  // rows of preference_prompt_types
    PromptFilter filter;
    std::vector<std::int64_t> prompts;
    std::vector<std::int64_t> type_ids;
  };
  // For type 1 in any bank, prompts 1 and 4 remain, newest first: {4, 1}. For bank 2 with types 2
  // and 1 both its prompts remain, and the type ids come back sorted as {1, 2}. PromptFilter::All
  // returns all four prompts but still reports the stored bank and type.
  const Case cases[] = {
      {std::nullopt, "", PromptFilter::StoredSelection, {4, 3, 2, 1}, {}},
      {1, "", PromptFilter::StoredSelection, {2, 1}, {}},
      {std::nullopt, "(1)", PromptFilter::StoredSelection, {4, 1}, {1}},
      {2, "(2),(1)", PromptFilter::StoredSelection, {4, 3}, {1, 2}},
      {1, "(2)", PromptFilter::All, {4, 3, 2, 1}, {2}},
      {std::nullopt,
       "(99)",
       PromptFilter::StoredSelection,
       {4, 3, 2, 1},
       {}},                                             // a type that does not exist filters nothing
      {99, "", PromptFilter::StoredSelection, {}, {}},  // nor does a bank: it gives no prompt
  };
  for (const Case& c : cases) {
    const std::string bank = c.bank ? std::to_string(*c.bank) : "NULL";
    // An empty string means no stored types. The INSERT is then left out altogether, as VALUES
    // needs at least one row.
    const std::string types =
        *c.stored_types ? std::string("INSERT INTO preference_prompt_types VALUES ") + c.stored_types : "";
    SCOPED_TRACE(bank + " " + types);
    // Clears the types of the case before, then stores this one's. Bank 99 and type 99 have no row
    // of their own.
    sql_unchecked("DELETE FROM preference_prompt_types; UPDATE preferences SET bank_id=" + bank + "; " + types);
    const LibrarySnapshot snapshot = read(c.filter);
    EXPECT_EQ(prompt_ids(snapshot), c.prompts);
    EXPECT_EQ(snapshot.preferences.prompt_type_ids, c.type_ids);
    EXPECT_EQ(snapshot.preferences.bank_id, c.bank);
    // The counts cover the whole library: each bank has 2 prompts even when the selection shows
    // none of them.
    EXPECT_EQ(snapshot.banks, (std::vector<Bank>{{1, "Personal", 2}, {2, "Work", 2}}));
    // Tags are listed by name, so Blue with id 2 comes before red with id 1. The tag ids of prompt
    // 3 below follow the same order, {2, 1}.
    EXPECT_EQ(snapshot.tags, (std::vector<Tag>{{2, "Blue", 1}, {1, "red", 2}}));
    const std::map<std::int64_t, std::vector<std::int64_t>> tag_ids{{1, {1}}, {2, {}}, {3, {2, 1}}, {4, {}}};
    for (const Prompt& prompt : snapshot.prompts) EXPECT_EQ(prompt.tag_ids, tag_ids.at(prompt.id)) << prompt.id;
  }
}

TEST_F(SnapshotReadTest, PromptsComeInTheStoredOrder) {
  // The name of prompt 3 is split after its escape because the c of "clair" would otherwise be
  // read as another hex digit. Prompts 4 and 5 have blank names, so they sort by a label taken
  // from their text.
  sql("INSERT INTO prompts(id,bank_id,name,text,created_at,last_copied_at,copy_count) VALUES"
      " (1,1,'apple','t','2024-01-01T00:00:01.000Z',300,1),"
      " (2,1,'Zed','t','2024-01-01T00:00:02.000Z',NULL,5),"
      " (3,1,'\xC3\x89"
      "clair','t','2024-01-01T00:00:03.000Z',100,0),"
      " (4,1,'','banana','2024-01-01T00:00:04.000Z',NULL,5),"
      " (5,1,'  ','Mango','2024-01-01T00:00:05.000Z',200,2);");
  // Recent goes by the last copy, 300, 200, 100, then the prompts never copied, 4 before 2 as the
  // newer. Usage ties 4 and 2 at five copies and again puts the newer first. Name gives apple,
  // banana, Mango, Zed whatever the case, and then éclair, whose first byte lies above all ASCII
  // letters.
  const std::pair<const char*, std::vector<std::int64_t>> cases[] = {
      {"date", {5, 4, 3, 2, 1}},
      {"recent", {1, 5, 3, 4, 2}},
      {"usage", {4, 2, 5, 1, 3}},
      {"name", {1, 4, 5, 2, 3}},
  };
  for (const auto& [order, expected] : cases) {
    SCOPED_TRACE(order);
    sql(std::string("UPDATE preferences SET order_by='") + order + "'");
    EXPECT_EQ(prompt_ids(read(PromptFilter::StoredSelection)), expected);
  }
}

// The first four cases break two preferences at once, and the error must name the one checked
// first: scale, theme, view mode, grouping, then order. Stored words are matched with their case,
// so 'Dark' is invalid where 'dark' is not.
TEST_F(SnapshotReadTest, StoredPreferencesAreCheckedInOrder) {
  struct Case {
    const char* values;
    const char* sentence;
  };
  const Case cases[] = {
      {"interface_scale=85, theme='Dark'", "The stored interface scale preference is invalid."},
      {"theme='Dark', view_mode='x'", "The stored theme preference is invalid."},
      {"view_mode='Use', group_by='x'", "The stored view mode preference is invalid."},
      {"group_by='Type', order_by='x'", "The stored grouping preference is invalid."},
      {"order_by='Name'", "The stored prompt order is invalid."},
      {"interface_scale='big'", "Invalid column type Text at index: 2, name: interface_scale (expected Integer)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values);
    // Restores valid values before breaking some, so that nothing is left over from the case
    // before. The word 'big' stays text in the integer column, because SQLite converts just what
    // looks like a number.
    sql_unchecked(std::string("UPDATE preferences SET interface_scale=100, theme='light', view_mode='use', "
                              "group_by=NULL, order_by='date'; UPDATE preferences SET ") +
                  c.values);
    const auto snapshot = read_library_in_transaction(db());
    ASSERT_FALSE(snapshot);
    EXPECT_EQ(display_text(snapshot.error()), c.sentence);
    // A failed read must still end the transaction it began, or the next one on this connection
    // could not start.
    EXPECT_FALSE(db().in_transaction());
  }
  // With the row itself gone the read fails; it does not fall back to default preferences.
  sql("DELETE FROM preferences");
  const auto snapshot = read_library_in_transaction(db());
  ASSERT_FALSE(snapshot);
  EXPECT_EQ(display_text(snapshot.error()), "Query returned no rows");
}

TEST_F(SnapshotReadTest, ReadsEveryStoredPreference) {
  // The lists are stored out of order on purpose: types 3 then 1 and prompts 7 then 3 must come
  // back ascending. The collapsed groups come back in byte order, where the capital B precedes a
  // and b.
  sql("INSERT INTO prompts(id,bank_id,text) VALUES (7,1,'t'),(3,1,'u');"
      "UPDATE preferences SET bank_id=NULL, theme='dark', interface_scale=120, view_mode='manage',"
      " group_by='type', order_by='usage', show_variations=1;"
      "INSERT INTO preference_prompt_types VALUES (3),(1);"
      "INSERT INTO collapsed_groups VALUES ('b'),('B'),('a');"
      "INSERT INTO expanded_prompts VALUES (7),(3);");
  const Preferences expected{std::nullopt,   {1, 3}, Theme::Dark,     120,   ViewMode::Manage, GroupBy::Type,
                             OrderBy::Usage, true,   {"B", "a", "b"}, {3, 7}};
  EXPECT_EQ(read(PromptFilter::StoredSelection).preferences, expected);
}

TEST_F(SnapshotReadTest, BlocksChoicesAndUsedBlocks) {
  // The key tone exists twice, as block 10 of prompt 1 and as shared block 20, and the prompt has
  // a choice in each. The options of style are inserted out of order, so their position has to
  // sort them.
  sql("INSERT INTO banks(id,name) VALUES (2,'Work');"
      "INSERT INTO prompts(id,bank_id,name,text) VALUES"
      " (1,1,'p','Say {{TONE}} {{missing}} and {{style}}'),"
      " (2,2,'other bank','{{style}}');"
      "INSERT INTO blocks(id,prompt_id,key,mode) VALUES"
      " (10,1,'tone','one'),(20,NULL,'Tone','one'),(21,NULL,'style','many'),(22,NULL,'Unused','fixed');"
      "INSERT INTO block_options(id,block_id,position,name,text) VALUES"
      " (100,10,0,'','formal'),(101,10,1,'','warm'),(200,20,0,'','shared tone'),"
      " (51,21,1,'','b'),(50,21,0,'','a'),(52,21,2,'','c'),(60,22,0,'','fixed');"
      "INSERT INTO block_choices VALUES (1,101),(1,52),(1,50),(1,200),(2,51);");
  const LibrarySnapshot snapshot = read(PromptFilter::StoredSelection);  // bank 1 only
  ASSERT_EQ(prompt_ids(snapshot), (std::vector<std::int64_t>{1}));
  const Prompt& prompt = snapshot.prompts[0];
  // Choices are reported as stored, by ascending id: 200 is among them although its block is
  // hidden by the prompt's own one.
  EXPECT_EQ(prompt.chosen_option_ids, (std::vector<std::int64_t>{50, 52, 101, 200}));
  EXPECT_EQ(prompt.used_block_ids, (std::vector<std::int64_t>{10, 21}));
  // {{TONE}} finds block 10 regardless of case and gives its chosen "warm". {{missing}} has no
  // block and gives nothing, without leaving a double space. The choices 50 and 52 of style are
  // joined in option order as "a c".
  EXPECT_EQ(prompt.composed, "Say warm and a c");
  ASSERT_EQ(prompt.blocks.size(), 1u);
  EXPECT_EQ(prompt.blocks[0].key, "tone");
  EXPECT_FALSE(prompt.blocks[0].shared);

  ASSERT_EQ(snapshot.shared_blocks.size(), 3u);
  EXPECT_EQ(snapshot.shared_blocks[0].block.key, "style");  // lower(key), then id
  EXPECT_EQ(snapshot.shared_blocks[1].block.key, "Tone");
  EXPECT_EQ(snapshot.shared_blocks[2].block.key, "Unused");
  const SharedBlock& style = shared_with_id(snapshot, 21);
  EXPECT_TRUE(style.block.shared);
  EXPECT_EQ(style.block.mode, BlockMode::Many);
  ASSERT_EQ(style.block.options.size(), 3u);
  EXPECT_EQ(style.block.options[0].id, 50);
  EXPECT_EQ(style.block.options[2].id, 52);
  // The prompt of the other bank is outside the selection and still listed.
  EXPECT_EQ(style.used_by, (std::vector<BlockUsage>{{2, "other bank"}, {1, "p"}}));
  EXPECT_TRUE(shared_with_id(snapshot, 20).used_by.empty());  // shadowed by the own block
  EXPECT_TRUE(shared_with_id(snapshot, 22).used_by.empty());
  EXPECT_EQ(read(PromptFilter::All).shared_blocks, snapshot.shared_blocks);  // whatever the filter shows
}

// SQLite's lower leaves É as it is, so in SQL the keys café and CAFÉ differ and shared block 20
// keeps the prompt among its users. Composing folds both to the same key, so the prompt's own
// block 10 is used and gives "own".
TEST_F(SnapshotReadTest, AnOwnBlockShadowsASharedOneWhichStillListsThePromptWhenSqlCannotFoldTheKey) {
  sql("INSERT INTO prompts(id,bank_id,name,text) VALUES (1,1,'p','{{caf\xC3\xA9}}');"
      "INSERT INTO blocks(id,prompt_id,key,mode) VALUES (10,1,'caf\xC3\xA9','one'),(20,NULL,'CAF\xC3\x89','one');"
      "INSERT INTO block_options(id,block_id,position,text) VALUES (100,10,0,'own'),(200,20,0,'shared');"
      "INSERT INTO block_choices VALUES (1,100),(1,200);");
  const LibrarySnapshot snapshot = read(PromptFilter::StoredSelection);
  ASSERT_EQ(snapshot.prompts.size(), 1u);
  EXPECT_EQ(snapshot.prompts[0].used_block_ids, (std::vector<std::int64_t>{10}));
  EXPECT_EQ(snapshot.prompts[0].composed, "own");
  EXPECT_EQ(shared_with_id(snapshot, 20).used_by, (std::vector<BlockUsage>{{1, "p"}}));
}

// SQLite's trim drops spaces alone and its lower folds A to Z alone.
TEST_F(SnapshotReadTest, AnOwnKeyShadowsASharedOneAsSqliteFoldsThem) {
  sql("INSERT INTO prompts(id,bank_id,name,text) VALUES (1,1,'p','{{key}}');"
      "INSERT INTO blocks(id,prompt_id,key,mode) VALUES (20,NULL,'Key','one');");
  // "  KEY  " is trimmed and folded to key, so it hides the shared block. A tab or a no-break
  // space is not trimmed, which leaves a different key, and the shared block still counts the
  // prompt as a user.
  const std::pair<std::string, bool> cases[] = {
      {"  KEY  ", true}, {"key", true}, {"\tkey", false}, {"key\xC2\xA0", false}, {"k\xC3\xA9y", false}};
  for (const auto& [own_key, shadows] : cases) {
    sql_unchecked("DELETE FROM blocks WHERE id=10; INSERT INTO blocks(id,prompt_id,key,mode) VALUES (10,1,'" + own_key +
                  "','one');");
    // The answer must not depend on how the prompts were selected, so both filters are tried.
    for (const PromptFilter filter : {PromptFilter::StoredSelection, PromptFilter::All}) {
      EXPECT_EQ(shared_with_id(read(filter), 20).used_by.empty(), shadows)
          << own_key << (filter == PromptFilter::All ? " all" : " selection");
    }
  }
}

TEST_F(SnapshotReadTest, UsersAreSortedByLabelKeepingIdOrderForEqualLabels) {
  // Prompt 3 has no name, so its label is the first line with text, trimmed to alpha. It equals
  // Alpha once the case is ignored, and then the lower id 2 goes first. Prompt 4 uses another key
  // and is left out.
  sql("INSERT INTO prompts(id,bank_id,name,text) VALUES"
      " (1,1,'beta','{{k}}'),(2,1,'Alpha','{{k}}'),(3,1,'','\n  alpha \n{{k}}'),(4,1,'none','{{other}}');"
      "INSERT INTO blocks(id,prompt_id,key,mode) VALUES (20,NULL,'K','one');");
  // The lambda limits the transaction to this one query; it has to be over before read begins
  // another on the same connection.
  const auto users = [&] {
    auto transaction = Transaction::begin(db(), Transaction::Kind::Deferred).value();
    return find_shared_block_users(db(), "K").value();
  }();
  EXPECT_EQ(users, (std::vector<BlockUsage>{{2, "Alpha"}, {3, "alpha"}, {1, "beta"}}));
  for (const PromptFilter filter : {PromptFilter::StoredSelection, PromptFilter::All}) {
    EXPECT_EQ(shared_with_id(read(filter), 20).used_by, users);
  }
}

// Rows are read as strictly for the blocks of prompts outside the selection as for the others.
TEST_F(SnapshotReadTest, AColumnOfTheWrongTypeEndsTheReadAlsoOutsideTheSelection) {
  // Block 10 belongs to prompt 2 in bank 2, while the stored selection is still bank 1 of a new
  // library. A bad value there must stop the read even though the prompt itself would not be
  // returned.
  sql("INSERT INTO banks(id,name) VALUES (2,'Work');"
      "INSERT INTO prompts(id,bank_id,name,text) VALUES (1,1,'p','{{k}}'),(2,2,'q','{{k}}');"
      "INSERT INTO blocks(id,prompt_id,key,mode) VALUES (10,2,'k','one');");
  // The cases run in order on the same rows, so the second one first sets the key back to text. A
  // blob put into a text column remains a blob, and the index in the message counts from 0.
  const std::pair<const char*, const char*> cases[] = {
      {"UPDATE blocks SET key=x'6B' WHERE id=10", "Invalid column type Blob at index: 2, name: key (expected Text)"},
      {"UPDATE blocks SET key='k'; INSERT INTO block_options(id,block_id,position,text) VALUES (100,10,0,x'61')",
       "Invalid column type Blob at index: 3, name: text (expected Text)"},
  };
  for (const auto& [change, message] : cases) {
    sql_unchecked(change);
    auto transaction = Transaction::begin(db(), Transaction::Kind::Deferred).value();
    const auto snapshot = read_library(db(), PromptFilter::StoredSelection);
    ASSERT_FALSE(snapshot) << change;
    EXPECT_EQ(display_text(snapshot.error()), message);
  }
}

TEST_F(SnapshotReadTest, RowsWhoseOwnerIsMissingAreLeftOut) {
  sql("INSERT INTO prompts(id,bank_id,name,text) VALUES (1,1,'p','{{k}}');"
      "INSERT INTO blocks(id,prompt_id,key,mode) VALUES (10,1,'k','one');"
      "INSERT INTO block_options(id,block_id,position,text) VALUES (100,10,0,'x');");
  // Leaves a block of prompt 99, an option of block 98, and a choice and a tag of prompt 99, none
  // of which exist.
  sql_unchecked(
      "INSERT INTO blocks(id,prompt_id,key,mode) VALUES (11,99,'lost','many');"
      "INSERT INTO block_options(id,block_id,position,text) VALUES (101,98,0,'lost');"
      "INSERT INTO block_choices VALUES (99,100);"
      "INSERT INTO prompt_tags VALUES (99,1);");
  // Reads with All, so the rows cannot be missing merely because of the selection.
  const LibrarySnapshot snapshot = read(PromptFilter::All);
  ASSERT_EQ(snapshot.prompts.size(), 1u);
  ASSERT_EQ(snapshot.prompts[0].blocks.size(), 1u);
  EXPECT_EQ(snapshot.prompts[0].blocks[0].options.size(), 1u);
  EXPECT_TRUE(snapshot.prompts[0].chosen_option_ids.empty());
  // Block 11 has an owner that is not there, which is different from having none: it must not turn
  // up as a shared block.
  EXPECT_TRUE(snapshot.shared_blocks.empty());
}

// The stored bank of a new library is 1, so just prompt 1 is expected: this entry point applies
// the stored selection.
TEST_F(SnapshotReadTest, ReadsInItsOwnTransaction) {
  sql("INSERT INTO banks(id,name) VALUES (2,'Work');"
      "INSERT INTO prompts(id,bank_id,text) VALUES (1,1,'a'),(2,2,'b');");
  const auto snapshot = read_library_in_transaction(db());
  ASSERT_TRUE(snapshot) << debug_text(snapshot.error());
  EXPECT_EQ(prompt_ids(*snapshot), (std::vector<std::int64_t>{1}));
  EXPECT_FALSE(db().in_transaction());
}

TEST(PromptLabel, TakesTheNameOrTheFirstLineWithText) {
  // Blank covers more than ASCII: an ideographic space alone counts as no name, and no-break
  // spaces are trimmed off the label. Line ends may be \n or \r\n. When neither the name nor the
  // text has anything to show, a fixed label is used.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"  Name \t", "text", "Name"},
      {" ", "\n\n  Draft email  \nBody", "Draft email"},
      {"", "\r\n \r\nFirst\r\nSecond", "First"},
      {"\xE3\x80\x80", "\xC2\xA0Only line\xC2\xA0", "Only line"},
      {"", " \n\t", "Untitled prompt"},
      {"", "", "Untitled prompt"},
  };
  for (const auto& [name, text, label] : cases) EXPECT_EQ(prompt_label(name, text), label) << name << "|" << text;
}

TEST(CompareNamesCi, LowerCasesThenComparesBytes) {
  // Names that differ in case alone are equal, so neither comes before the other; a sort needs
  // that to be consistent. A prefix comes before the longer name, and a leading space sorts below
  // the letters because it is compared like any other byte.
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"alpha", "Beta", true},
      {"Beta", "alpha", false},
      {"Alpha", "alpha", false},
      {"alpha", "Alpha", false},
      {"al", "alpha", true},
      {"\xC3\x89"
       "clair",
       "zed", false},  // é sorts after every ASCII letter
      {"\xC3\xA9",
       "\xC3\x89"
       "a",
       true},
      {" b", "a", true},  // no trimming
  };
  for (const auto& [a, b, before] : cases) EXPECT_EQ(compare_names_ci(a, b), before) << a << " < " << b;
}

// The result follows the order of the keys. Style gives the shared 21, missing gives nothing, and
// Tone gives the own 10 and not the shared 20. The own draft has no id yet, so it adds nothing but
// still hides the shared 22.
TEST(CollectUsedBlockIds, OwnBlocksHideSharedOnesAndUnsavedBlocksAddNothing) {
  const std::vector<Block> own{{10, "tone", BlockMode::One, false, {}},
                               {std::nullopt, "draft", BlockMode::One, false, {}}};
  const std::vector<Block> shared{{20, "TONE", BlockMode::One, true, {}},
                                  {21, "style", BlockMode::Many, true, {}},
                                  {22, "draft", BlockMode::One, true, {}}};
  const std::vector<std::string> keys{"Style", "missing", "Tone", "draft"};
  EXPECT_EQ(collect_used_block_ids(keys, own, shared), (std::vector<std::int64_t>{21, 10}));
}

}  // namespace
}  // namespace qs
