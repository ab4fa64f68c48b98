#include "library/migration_steps.h"

#include "library/library_file.h"
#include "library/logical_schema.h"
#include "library/migrations.h"
#include "library/old_library_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support/temp_dir.h"
#include "test_support/temp_library.h"

namespace qs {
namespace {

using Rows = std::vector<std::string>;

TEST(ProbeColumnExists, AnswersWhetherATableHasAColumn) {
  TempLibrary library;
  const struct {
    std::string_view table;
    std::string_view column;
    bool exists;
  } cases[] = {
      {"prompts", "flagged", true},  {"preferences", "view_mode", true}, {"prompts", "tier", false},
      {"prompts", "FLAGGED", false}, {"missing", "id", false},           {"prompts') WHERE 1 --", "id", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.table) + "." + std::string(c.column));
    const auto answer = probe_column_exists(library.connection(), c.table, c.column);
    ASSERT_TRUE(answer) << debug_text(answer.error());
    EXPECT_EQ(*answer, c.exists);
  }
}

Connection open_file(const TempDir& dir) {
  return Connection::open(dir.file("old.sqlite3"), Connection::Access::ReadWriteCreate).value();
}

TEST(MigrationSteps, ARunRightAfterItselfChangesNothing) {
  TempDir dir;
  Connection db = open_file(dir);
  int steps = 0;
  ASSERT_TRUE(build_old_library(db, 27, [&](const Rung& rung) {
    if (!std::holds_alternative<MigrationStep>(rung.change)) return;
    ++steps;
    const std::string before = logical_schema(db) + database_content(db);
    const auto again = std::get<MigrationStep>(rung.change)(db);
    ASSERT_TRUE(again) << rung.name << ": " << debug_text(again.error());
    EXPECT_EQ(logical_schema(db) + database_content(db), before) << rung.name;
  }));
  EXPECT_EQ(steps, 16);
}

TEST(MigrationSteps, FromVersion17AConfidenceOf4Becomes3AndThenGoes) {
  TempDir dir;
  Connection db = open_file(dir);
  ASSERT_TRUE(build_old_library(db, 17));
  const auto rows = [&](std::string_view query) { return first_column(db, query); };
  const auto run = [&](MigrationStep step) {
    const auto done = step(db);
    ASSERT_TRUE(done) << debug_text(done.error());
  };
  // Tier "a" became 4 and "s" 5.
  EXPECT_EQ(rows("SELECT json_array(id,confidence) FROM prompts WHERE id<=3 ORDER BY id"),
            (Rows{"[1,4]", "[2,5]", "[3,null]"}));
  run(migrate_v21_view_mode);
  run(migrate_v20_tags);
  ASSERT_TRUE(
      db.execute("INSERT INTO tags(id,name) VALUES (1,'Kept'), (2,'Orphan'); "
                 "INSERT INTO prompt_tags(prompt_id,tag_id) VALUES (1,1);"));
  run(migrate_v22_alternative_confidence);
  ASSERT_TRUE(db.execute(
      "UPDATE prompt_alternatives SET confidence=4 WHERE id=1; UPDATE prompts SET confidence=2 WHERE id=3;"));
  run(migrate_v23_confidence_levels);
  EXPECT_EQ(rows("SELECT json_array(id,confidence) FROM prompts WHERE id<=3 ORDER BY id"),
            (Rows{"[1,3]", "[2,3]", "[3,1]"}));
  EXPECT_EQ(rows("SELECT json_array(id,confidence) FROM prompt_alternatives ORDER BY id"), (Rows{"[1,3]", "[2,null]"}));
  run(migrate_v24_compact_hover);
  run(migrate_v25_flags);
  EXPECT_EQ(read_user_version(db).value(), 25);
  EXPECT_FALSE(probe_column_exists(db, "prompts", "confidence").value());
  EXPECT_FALSE(probe_column_exists(db, "prompt_alternatives", "confidence").value());
  EXPECT_EQ(rows("SELECT CAST(sum(flagged) AS TEXT) FROM prompts"), Rows{"0"});
  EXPECT_EQ(rows("SELECT CAST(sum(flagged) AS TEXT) FROM prompt_alternatives"), Rows{"0"});
  EXPECT_EQ(rows("SELECT name FROM tags"), Rows{"Kept"});
}

}  // namespace
}  // namespace qs
