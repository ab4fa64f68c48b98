#include "library/version_scripts.h"

#include "library/library_file.h"
#include "library/migrations.h"
#include "library/old_library_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support/temp_dir.h"

namespace qs {
namespace {

using Rows = std::vector<std::string>;

class VersionScript : public ::testing::Test {
 protected:
  void build(std::int64_t version) {
    db_ = Connection::open(dir_.file("old.sqlite3"), Connection::Access::ReadWriteCreate).value();
    ASSERT_TRUE(build_old_library(db_, version));
  }
  void run(std::string_view script) {
    const auto done = db_.execute(script);
    ASSERT_TRUE(done) << debug_text(done.error());
  }
  Rows rows(std::string_view query) { return first_column(db_, query); }
  std::int64_t version() { return read_user_version(db_).value(); }

  TempDir dir_;
  Connection db_;
};

TEST_F(VersionScript, OneToTwoMakesOneTagOfGroupsThatDifferInLetterCase) {
  build(1);
  run(kScript1To2);
  EXPECT_EQ(version(), 2);
  EXPECT_EQ(rows("SELECT json_array(id,name) FROM tags ORDER BY id"), (Rows{R"([1,"Work"])", R"([2,"Home"])"}));
  // Prompts 1 and 2 were in "Work" and "work", prompt 3 in "Home", prompt 4 in none.
  EXPECT_EQ(rows("SELECT json_array(prompt_id,tag_id) FROM prompt_tags ORDER BY prompt_id"),
            (Rows{"[1,1]", "[2,1]", "[3,2]"}));
  EXPECT_EQ(rows("SELECT json_array(preference_id,tag_id) FROM preference_tags"), Rows{"[1,1]"});
  EXPECT_EQ(rows("SELECT json_array(id,bank_id,untagged,view) FROM preferences"), Rows{R"([1,1,0,"split"])"});
  EXPECT_EQ(rows("SELECT json_array(id,name,notes) FROM prompts WHERE id=1"), Rows{R"([1,"Reply","a note"])"});
  EXPECT_EQ(rows("SELECT name FROM sqlite_master WHERE name='groups'"), Rows{});
  // The rename points the new links at the final table.
  EXPECT_EQ(rows("SELECT \"table\" FROM pragma_foreign_key_list('prompt_tags') ORDER BY 1"), (Rows{"prompts", "tags"}));
}

TEST_F(VersionScript, FiveToSixDropsTheUpdateCheckAndSixToSevenAddsTools) {
  build(5);
  EXPECT_EQ(rows("SELECT name FROM pragma_table_info('preferences') WHERE name='check_updates_on_startup'"),
            Rows{"check_updates_on_startup"});
  run(kScript5To6);
  EXPECT_EQ(version(), 6);
  EXPECT_EQ(rows("SELECT name FROM pragma_table_info('preferences') WHERE name='check_updates_on_startup'"), Rows{});
  run(kScript6To7);
  EXPECT_EQ(version(), 7);
  EXPECT_EQ(rows("SELECT name FROM tools ORDER BY id"), (Rows{"Grok", "ChatGPT"}));
}

TEST_F(VersionScript, TwentyFiveToTwentySixDropsAGroupingByPlacementAndTheAttachments) {
  build(25);
  EXPECT_EQ(rows("SELECT group_by FROM preferences"), Rows{"placement"});
  run(kScript25To26);
  EXPECT_EQ(version(), 26);
  EXPECT_EQ(rows("SELECT json_array(group_by,show_variations,compact_hover) FROM preferences"), Rows{"[null,0,1]"});
  EXPECT_EQ(rows("SELECT name FROM sqlite_master WHERE name='prompt_attachments'"), Rows{});
  // The prefix prompt stays an ordinary prompt.
  EXPECT_EQ(rows("SELECT text FROM prompts WHERE id=3"), Rows{"Draft a plan."});
  EXPECT_EQ(rows("SELECT name FROM pragma_table_info('prompts') WHERE name IN ('notes','placement')"), Rows{});
  EXPECT_EQ(rows("SELECT name FROM pragma_table_info('banks') WHERE name='notes'"), Rows{});
}

TEST_F(VersionScript, TwentySevenToTwentyEightTurnsTwoVariationsIntoAVariantBlock) {
  build(27);
  EXPECT_EQ(rows("SELECT json_array(position,name,text,flagged) FROM prompt_alternatives WHERE prompt_id=2 "
                 "ORDER BY position"),
            (Rows{R"([0,"Brief","Summarise briefly.",0])", R"([1,"Points","Summarise in {{n}} points.",1])"}));
  run(kScript27To28);
  EXPECT_EQ(version(), 28);
  EXPECT_EQ(rows("SELECT text FROM prompts WHERE id=2"), Rows{"{{variant}}"});
  EXPECT_EQ(rows("SELECT json_array(prompt_id,key,mode) FROM blocks"), Rows{R"([2,"variant","one"])"});
  EXPECT_EQ(rows("SELECT json_array(position,name,text,flagged) FROM block_options ORDER BY position"),
            (Rows{R"([0,"Original","Summarise the notes.",0])", R"([1,"Brief","Summarise briefly.",0])",
                  R"([2,"Points","Summarise in {{n}} points.",1])"}));
  EXPECT_EQ(
      rows("SELECT json_array(c.prompt_id,o.position) FROM block_choices c JOIN block_options o ON o.id=c.option_id"),
      Rows{"[2,0]"});
  EXPECT_EQ(rows("SELECT name FROM sqlite_master WHERE name='prompt_alternatives'"), Rows{});
  EXPECT_EQ(rows("SELECT CAST(max(version) AS TEXT) FROM schema_migrations"), Rows{"28"});
}

}  // namespace
}  // namespace qs
