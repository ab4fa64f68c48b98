#include "library/migrations.h"

#include "library/library_file.h"
#include "library/logical_schema.h"
#include "library/old_library_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "test_support/file_bytes.h"
#include "test_support/temp_dir.h"
#include "test_support/temp_library.h"

namespace qs {
namespace {

using Rows = std::vector<std::string>;

constexpr std::int64_t kOldVersions[] = {1, 2, 3, 4, 5, 6, 7, 8, 13, 17, 18, 19, 25, 26, 27};

std::string fresh_schema() {
  TempLibrary fresh;
  return logical_schema(fresh.connection());
}

// GCC 12 at -O3 reports a false overlap in `"literal" + std::string` (its bug 105651).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
std::string json_text(std::string_view text) { return "\"" + std::string(text) + "\""; }
#pragma GCC diagnostic pop
std::string when(bool condition, std::string_view then, std::string_view otherwise) {
  return std::string(condition ? then : otherwise);
}

class FromOldVersion : public ::testing::TestWithParam<std::int64_t> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(build_old_library(path_, GetParam()));
    auto opened = open_library(path_);
    ASSERT_TRUE(opened) << debug_text(opened.error());
    db_ = std::move(*opened);
  }

  Rows rows(std::string_view query) { return first_column(db_, query); }

  TempDir dir_;
  std::string path_ = dir_.file("old.sqlite3");
  Connection db_;
};

TEST_P(FromOldVersion, OpensWithTheSchemaOfANewFile) {
  EXPECT_EQ(logical_schema(db_), fresh_schema());
  EXPECT_EQ(read_user_version(db_).value(), 28);
  EXPECT_EQ(rows("SELECT group_concat(version, ' ') FROM (SELECT version FROM schema_migrations ORDER BY version)"),
            Rows{"8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28"});
  EXPECT_EQ(rows("SELECT CAST(count(*) AS TEXT) FROM pragma_foreign_key_check"), Rows{"0"});
  EXPECT_EQ(rows("PRAGMA integrity_check"), Rows{"ok"});
  EXPECT_FALSE(db_.in_transaction());
}

// The fixture puts data in as each feature appears (see old_library_fixture.cpp); what a start
// version holds therefore follows from the rungs below it.
TEST_P(FromOldVersion, KeepsWhatTheUserMadeConverted) {
  const std::int64_t v = GetParam();
  EXPECT_EQ(rows("SELECT json_array(id,name,created_at,updated_at) FROM banks ORDER BY id"),
            (Rows{R"([1,"Personal","2020-01-01T00:00:00.000Z","2020-01-02T00:00:00.000Z"])",
                  R"([2,"Work bank","2020-02-01T00:00:00.000Z","2020-02-02T00:00:00.000Z"])"}));

  Rows prompts = {
      "[1,1,\"Reply\",\"Reply to {{client}} today.\"," + when(v >= 8, "1700000000000001", "null") + ",0," +
          when(v >= 13, "1", "null") + R"(,0,"2021-01-01T00:00:00.000Z","2021-01-02T00:00:00.000Z"])",
      "[2,1,\"Summary\"," + when(v >= 13, json_text("{{variant}}"), json_text("Summarise the notes.")) + ",null," +
          when(v >= 25, "1", "0") + ",null," + when(v >= 13, "3", "0") +
          R"(,"2021-02-01T00:00:00.000Z","2021-02-02T00:00:00.000Z"])",
      "[3,2,\"Plan\",\"Draft a plan.\",null,0," + when(v >= 13, "3", "null") +
          R"(,0,"2021-03-01T00:00:00.000Z","2021-03-02T00:00:00.000Z"])",
      R"([4,2,"Loose","Stands alone.",null,0,null,0,"2021-04-01T00:00:00.000Z","2021-04-02T00:00:00.000Z"])"};
  if (v >= 4) {
    prompts.push_back(
        R"([5,1,"","Unnamed prompt.",null,0,null,0,"2022-05-01T00:00:00.000Z","2022-05-02T00:00:00.000Z"])");
  }
  if (v >= 27) {
    prompts.push_back(
        R"([6,1,"Braces","Fill {{ Topic }} and {{ Topic }}.",null,0,null,0,"2023-06-01T00:00:00.000Z","2023-06-02T00:00:00.000Z"])");
  }
  EXPECT_EQ(rows("SELECT json_array(id,bank_id,name,text,last_copied_at,flagged,prompt_type_id,copy_count,created_at,"
                 "updated_at) FROM prompts ORDER BY id"),
            prompts);

  // Tags of versions 2 to 12 go with step 13; those of version 20 on stay.
  EXPECT_EQ(rows("SELECT json_array(id,name) FROM tags ORDER BY id"), v >= 25 ? Rows{R"([1,"Urgent"])"} : Rows{});
  EXPECT_EQ(rows("SELECT json_array(prompt_id,tag_id) FROM prompt_tags"), v >= 25 ? Rows{"[1,1]"} : Rows{});
  EXPECT_EQ(rows("SELECT json_array(id,name,icon,position) FROM prompt_types ORDER BY id"),
            (Rows{R"([1,"Code","code-2",0])", R"([2,"Video","video",1])", R"([3,"Image","image",2])"}));

  Rows blocks = {R"([1,"client","fixed",0,"","{{client}}",0])"};
  if (v >= 13) {
    blocks.push_back(R"([2,"variant","one",0,"Original","Summarise the notes.",0])");
    blocks.push_back("[2,\"variant\",\"one\",1," + when(v >= 17, json_text("Brief"), json_text("")) +
                     ",\"Summarise briefly.\",0]");
    blocks.push_back("[2,\"variant\",\"one\",2," + when(v >= 17, json_text("Points"), json_text("")) +
                     ",\"Summarise in {{n}} points.\"," + when(v >= 25, "1", "0") + "]");
  }
  if (v >= 27) blocks.push_back(R"([6,"Topic","fixed",0,"","{{ Topic }}",0])");
  EXPECT_EQ(rows("SELECT json_array(b.prompt_id,b.key,b.mode,o.position,o.name,o.text,o.flagged) "
                 "FROM blocks b JOIN block_options o ON o.block_id=b.id ORDER BY b.prompt_id,o.position"),
            blocks);
  EXPECT_EQ(rows("SELECT json_array(c.prompt_id,b.prompt_id,o.position) FROM block_choices c "
                 "JOIN block_options o ON o.id=c.option_id JOIN blocks b ON b.id=o.block_id"),
            v >= 13 ? Rows{"[2,2,0]"} : Rows{});

  EXPECT_EQ(rows("SELECT json_array(id,bank_id,group_by,order_by,theme,interface_scale,view_mode,show_variations) "
                 "FROM preferences"),
            Rows{"[1,1," + when(v >= 26, json_text("type"), "null") + "," +
                 when(v >= 8, json_text("recent"), json_text("date")) + "," +
                 when(v >= 3, json_text("dark"), json_text("light")) + "," + when(v >= 17, "120", "100") + "," +
                 when(v >= 25, json_text("manage"), json_text("use")) + "," + when(v >= 26, "1", "0") + "]"});
  EXPECT_EQ(rows("SELECT CAST(prompt_type_id AS TEXT) FROM preference_prompt_types"), v >= 13 ? Rows{"2"} : Rows{});
  EXPECT_EQ(rows("SELECT group_key FROM collapsed_groups"), v >= 26 ? Rows{"type:1"} : Rows{});
  EXPECT_EQ(rows("SELECT CAST(prompt_id AS TEXT) FROM expanded_prompts"), v >= 26 ? Rows{"3"} : Rows{});
}

INSTANTIATE_TEST_SUITE_P(Versions, FromOldVersion, ::testing::ValuesIn(kOldVersions));

// Every step from 8 on records its number; a trigger logs the order in which the rows arrive.
TEST(MigrationChain, RunsItsStepsInOrder) {
  const struct {
    std::int64_t start;
    std::string_view steps;
  } cases[] = {
      {8, "9 10 11 16 12 13 14 15 17 18 19 21 20 22 23 24 25 26 27 28"},
      {13, "14 15 16 17 18 19 21 20 22 23 24 25 26 27 28"},
      {17, "18 19 21 20 22 23 24 25 26 27 28"},
      {18, "19 21 20 22 23 24 25 26 27 28"},
      {19, "21 20 22 23 24 25 26 27 28"},
      {25, "26 27 28"},
      {26, "27 28"},
      {27, "28"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    TempDir dir;
    const std::string path = dir.file("old.sqlite3");
    ASSERT_TRUE(build_old_library(path, c.start));
    ASSERT_TRUE(write_database(path,
                               "CREATE TABLE step_log(seq INTEGER PRIMARY KEY, version INTEGER NOT NULL);"
                               "CREATE TRIGGER step_logged AFTER INSERT ON schema_migrations "
                               "BEGIN INSERT INTO step_log(version) VALUES (NEW.version); END;"));
    auto db = open_library(path);
    ASSERT_TRUE(db) << debug_text(db.error());
    EXPECT_EQ(first_column(*db, "SELECT group_concat(version, ' ') FROM (SELECT version FROM step_log ORDER BY seq)"),
              Rows{std::string(c.steps)});
  }
}

// Files whose schema is half way through a step, or not what their version says: refused, unchanged.
TEST(MigrationChain, RefusesAHalfMadeFileAndLeavesItsBytes) {
  constexpr std::string_view kCopyOrder =
      "This library has an incomplete copy-order migration. It has not been changed.";
  constexpr std::string_view kFlag = "This library has an incomplete flag migration. It has not been changed.";
  const struct {
    std::string_view name;
    std::int64_t version;
    std::string_view change;
    std::string_view message;
  } cases[] = {
      {"copy order at 4", 4, "ALTER TABLE prompts ADD COLUMN last_copied_at INTEGER;", kCopyOrder},
      {"copy order at 7", 7, "ALTER TABLE prompts ADD COLUMN last_copied_at INTEGER;", kCopyOrder},
      {"copy order at 8", 8, "ALTER TABLE preferences DROP COLUMN sort_order;", kCopyOrder},
      {"arrangement", 8, "ALTER TABLE prompts ADD COLUMN tier TEXT;",
       "This library has an incomplete arrangement migration. It has not been changed."},
      {"arrangement, last probe", 8, "ALTER TABLE preferences ADD COLUMN order_by TEXT;",
       "This library has an incomplete arrangement migration. It has not been changed."},
      {"prompt type", 8, "ALTER TABLE prompts ADD COLUMN prompt_type TEXT;",
       "This library has an incomplete prompt-type migration. It has not been changed."},
      {"tools gone", 8, "DROP TABLE prompt_tools; DROP TABLE tools;",
       "This library has an incomplete prompt-type migration. It has not been changed."},
      {"confidence", 13, "ALTER TABLE prompts ADD COLUMN confidence INTEGER;",
       "This library has an incomplete confidence migration. It has not been changed."},
      {"tags without links", 19, "CREATE TABLE tags(id INTEGER PRIMARY KEY, name TEXT);",
       "This library has an incomplete tag migration. It has not been changed."},
      {"flags beside ratings", 19, "ALTER TABLE prompts ADD COLUMN flagged INTEGER NOT NULL DEFAULT 0;", kFlag},
      {"neither flags nor ratings", 19,
       "ALTER TABLE prompts DROP COLUMN confidence; INSERT INTO schema_migrations(version) VALUES (23);", kFlag},
      // What the 5-to-6 script meets in a version 4 file, which therefore skips it.
      {"version 5 without its update check", 4, "PRAGMA user_version=5;",
       "no such column: \"check_updates_on_startup\""},
      {"version 13 without variations", 13, "DROP TABLE prompt_alternatives;", "no such table: prompt_alternatives"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.file("old.sqlite3");
    ASSERT_TRUE(build_old_library(path, c.version));
    ASSERT_TRUE(write_database(path, c.change));
    const auto bytes = read_file_bytes(path);
    ASSERT_TRUE(bytes);
    const auto db = open_library(path);
    ASSERT_FALSE(db);
    EXPECT_EQ(display_text(db.error()), c.message);
    EXPECT_EQ(read_file_bytes(path), bytes);
  }
}

TEST(MigrationChain, AStepFoundMadeIsOnlyRecorded) {
  const struct {
    std::string_view name;
    std::int64_t version;
    std::string_view change;
    Rows tags;
  } cases[] = {
      // A copy order made without the record table: the record-only form creates it.
      {"copy order",
       7,
       "ALTER TABLE prompts ADD COLUMN last_copied_at INTEGER; CREATE INDEX prompts_last_copied ON "
       "prompts(last_copied_at); ALTER TABLE preferences ADD COLUMN sort_order TEXT NOT NULL DEFAULT 'date' "
       "CHECK(sort_order IN ('date','recent'));",
       {}},
      {"view mode",
       19,
       "ALTER TABLE preferences ADD COLUMN view_mode TEXT NOT NULL DEFAULT 'use' CHECK(view_mode IN ('use','manage'));",
       {}},
      {"tags",
       19,
       "CREATE TABLE tags (id INTEGER PRIMARY KEY, name TEXT NOT NULL COLLATE NOCASE UNIQUE CHECK(length(trim(name)) > "
       "0));"
       "CREATE TABLE prompt_tags (prompt_id INTEGER NOT NULL REFERENCES prompts(id) ON DELETE CASCADE, "
       "tag_id INTEGER NOT NULL REFERENCES tags(id) ON DELETE CASCADE, PRIMARY KEY(prompt_id, tag_id));"
       "CREATE INDEX prompt_tags_tag ON prompt_tags(tag_id);"
       "INSERT INTO tags(id,name) VALUES (1,'Kept'), (2,'Orphan'); INSERT INTO prompt_tags VALUES (1,1);",
       {"Kept"}},
  };
  const std::string fresh = fresh_schema();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.file("old.sqlite3");
    ASSERT_TRUE(build_old_library(path, c.version));
    ASSERT_TRUE(write_database(path, c.change));
    auto db = open_library(path);
    ASSERT_TRUE(db) << debug_text(db.error());
    EXPECT_EQ(logical_schema(*db), fresh);
    EXPECT_EQ(db->query_int64("SELECT count(*) FROM schema_migrations").value(), 21);
    // Step 25 still drops the tags that no prompt carries.
    EXPECT_EQ(first_column(*db, "SELECT name FROM tags"), c.tags);
  }
}

TEST(MigrationChain, AcceptsExactlyTheKnownOldVersions) {
  std::vector<std::int64_t> accepted;
  for (std::int64_t version = -2; version <= 30; ++version) {
    if (is_migratable_version(version)) accepted.push_back(version);
  }
  EXPECT_EQ(accepted, std::vector<std::int64_t>(std::begin(kOldVersions), std::end(kOldVersions)));
}

}  // namespace
}  // namespace qs
