#include "main/library_state.h"
#include "platform/text_result.h"

#include "library/library_file.h"
#include "library/snapshot_read.h"

#include <gtest/gtest.h>

#include <chrono>
#include <expected>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "test_support/file_bytes.h"
#include "test_support/temp_dir.h"
#include "test_support/temp_library.h"

namespace qs {
namespace {

struct ErrorTextCase {
  const char* name;
  LibraryError error;
  const char* text;
};

class ErrorTextTest : public testing::TestWithParam<ErrorTextCase> {};

TEST_P(ErrorTextTest, ShowsTheErrorsOwnTextButForUniqueness) {
  EXPECT_EQ(error_text(GetParam().error), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ErrorTextTest,
    testing::Values(
        ErrorTextCase{"UniqueOnBanks", LibraryError::database({19, 2067, "UNIQUE constraint failed: banks.name"}),
                      "A bank with that name already exists."},
        ErrorTextCase{"UniqueOnAnotherTable", LibraryError::database({19, 2067, "UNIQUE constraint failed: tags.name"}),
                      "A bank with that name already exists."},
        ErrorTextCase{"PrimaryKeyIsNotUniqueness",
                      LibraryError::database({19, 1555, "UNIQUE constraint failed: banks.id"}),
                      "UNIQUE constraint failed: banks.id"},
        ErrorTextCase{"OtherConstraint", LibraryError::database({19, 787, "FOREIGN KEY constraint failed"}),
                      "FOREIGN KEY constraint failed"},
        ErrorTextCase{"LayerError", LibraryError::database({std::nullopt, std::nullopt, "Query returned no rows"}),
                      "Query returned no rows"},
        ErrorTextCase{"Filesystem", LibraryError::filesystem(13), "Permission denied (os error 13)"},
        ErrorTextCase{"Invalid", LibraryError::invalid("Enter a name."), "Enter a name."}),
    [](const testing::TestParamInfo<ErrorTextCase>& info) { return info.param.name; });

std::vector<std::string> bank_names(const LibrarySnapshot& snapshot) {
  std::vector<std::string> names;
  for (const Bank& bank : snapshot.banks) names.push_back(bank.name);
  return names;
}

TEST(LibraryState, OpensOnFirstUseAndKeepsTheConnection) {
  TempDir dir;
  LibraryState state((dir.path() / "quillstack" / "library.sqlite3").string(), ProgramCopy::Testing);
  EXPECT_FALSE(state.connection.has_value());
  const auto snapshot = state_load(state);
  ASSERT_TRUE(snapshot) << snapshot.error();
  EXPECT_EQ(bank_names(*snapshot), std::vector<std::string>{"Personal"});
  ASSERT_TRUE(state.connection.has_value());
  // A temporary table lives as long as the connection that made it.
  ASSERT_TRUE(state.connection->execute("CREATE TEMP TABLE first_connection(x)"));

  const auto changed = state_apply(state, change::CreateBank{"  Work "});
  ASSERT_TRUE(changed) << changed.error();
  EXPECT_EQ(bank_names(changed->library), (std::vector<std::string>{"Personal", "Work"}));
  EXPECT_EQ(changed->prompt_id, std::nullopt);
  EXPECT_TRUE(state.connection->query_int64("SELECT COUNT(*) FROM temp.first_connection"));
}

// What another connection reads at the path.
std::vector<std::string> banks_in_file(const std::string& path) {
  Connection connection = open_library(path).value();
  return bank_names(read_library_in_transaction(connection).value());
}

// Ways in which the file that the connection works on stops being the library.
struct LeftFileCase {
  const char* name;
  void (*take_away)(const TempDir& dir, const std::string& library);
  std::vector<std::string> banks_after;  // once "After" is created in what is at the path then
};

void PrintTo(const LeftFileCase& c, std::ostream* os) { *os << c.name; }

class LeftFileTest : public testing::TestWithParam<LeftFileCase> {
 protected:
  TempDir dir;
  LibraryState state{dir.file("library.sqlite3"), ProgramCopy::Testing};
  void take_away() const { GetParam().take_away(dir, state.path); }
};

TEST_P(LeftFileTest, TheWatcherDropsTheConnectionAndTheNextCallOpensTheFileAtThePath) {
  ASSERT_TRUE(state_load(state));
  EXPECT_FALSE(state_drop_replaced_library(state));
  take_away();
  EXPECT_TRUE(state_drop_replaced_library(state));
  EXPECT_FALSE(state.connection.has_value());
  EXPECT_FALSE(state_drop_replaced_library(state));
  const auto changed = state_apply(state, change::CreateBank{"After"});
  ASSERT_TRUE(changed) << changed.error();
  EXPECT_EQ(bank_names(changed->library), GetParam().banks_after);
  EXPECT_FALSE(state_drop_replaced_library(state));
  EXPECT_EQ(banks_in_file(state.path), GetParam().banks_after);
}

TEST_P(LeftFileTest, AnEditBeforeTheWatchersLookGoesToTheFileAtThePath) {
  ASSERT_TRUE(state_load(state));
  take_away();
  const auto changed = state_apply(state, change::CreateBank{"After"});
  ASSERT_TRUE(changed) << changed.error();
  EXPECT_EQ(bank_names(changed->library), GetParam().banks_after);
  // The watcher still has the page read the library again, once.
  EXPECT_TRUE(state_drop_replaced_library(state));
  EXPECT_FALSE(state_drop_replaced_library(state));
  EXPECT_EQ(bank_names(state_load(state).value()), GetParam().banks_after);
}

TEST_P(LeftFileTest, AFileTakenAwayDuringAnEditGetsTheEdit) {
  ASSERT_TRUE(state_load(state));
  // Another connection holds the write lock, so the edit waits inside its call while the file goes.
  Connection holder = open_library(state.path).value();
  ASSERT_TRUE(holder.execute("BEGIN IMMEDIATE"));
  TextResult<ChangeResult> changed = std::unexpected(std::string("not run"));
  std::thread edit([&] { changed = state_apply(state, change::CreateBank{"After"}); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  take_away();
  ASSERT_TRUE(holder.execute("ROLLBACK"));
  edit.join();
  ASSERT_TRUE(changed) << changed.error();
  EXPECT_EQ(bank_names(changed->library), GetParam().banks_after);
  EXPECT_EQ(banks_in_file(state.path), GetParam().banks_after);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LeftFileTest,
    testing::Values(
        // A restored backup takes the library's name.
        LeftFileCase{"RenamedOver",
                     [](const TempDir& dir, const std::string& library) {
                       {
                         Connection backup = open_library(dir.file("backup.sqlite3")).value();
                         ASSERT_TRUE(backup.run("INSERT INTO banks(name) VALUES ('Restored')"));
                       }
                       std::filesystem::rename(dir.file("backup.sqlite3"), library);
                     },
                     {"After", "Personal", "Restored"}},
        // The user, a sync tool or a cleanup removes it: a fresh library is made, as a first start makes it.
        LeftFileCase{"Deleted",
                     [](const TempDir&, const std::string& library) { std::filesystem::remove(library); },
                     {"After", "Personal"}}),
    [](const testing::TestParamInfo<LeftFileCase>& info) { return info.param.name; });

TEST(LibraryState, LetsTheSelectionFollowTheEdit) {
  TempLibrary library;
  LibraryState state(library.path(), ProgramCopy::Installed);
  const auto changed = state_apply(state, change::CreateBank{"Work"});
  ASSERT_TRUE(changed) << changed.error();
  ASSERT_EQ(changed->library.banks.size(), 2u);
  EXPECT_EQ(changed->library.preferences.bank_id, changed->library.banks[1].id);
}

TEST(LibraryState, ReportsAFailedOpeningAndTriesAgainNextTime) {
  TempDir dir;
  const std::string blocker = dir.file("blocker");
  ASSERT_TRUE(write_file_bytes(blocker, "not a folder"));
  LibraryState state(blocker + "/library.sqlite3", ProgramCopy::Installed);

  const std::string lead = "Could not open " + blocker + "/library.sqlite3: ";
  const auto load = state_load(state);
  ASSERT_FALSE(load);
  EXPECT_EQ(load.error().rfind(lead, 0), 0u) << load.error();
  EXPECT_GT(load.error().size(), lead.size());
  const auto apply = state_apply(state, change::CreateBank{"Work"});
  ASSERT_FALSE(apply);
  EXPECT_EQ(apply.error(), load.error());
  const auto changed = state_changed_elsewhere(state);
  ASSERT_FALSE(changed);
  EXPECT_EQ(changed.error(), load.error());
  EXPECT_FALSE(state.connection.has_value());

  std::filesystem::remove(blocker);
  const auto loaded = state_load(state);
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_TRUE(state.connection.has_value());
}

TEST(LibraryState, ShowsAPathThatIsNotUtf8WithReplacementCharacters) {
  TempDir dir;
  const std::string blocker = dir.file("bad\xff");
  ASSERT_TRUE(write_file_bytes(blocker, "x"));
  LibraryState state(blocker + "/library.sqlite3", ProgramCopy::Installed);
  const auto load = state_load(state);
  ASSERT_FALSE(load);
  const std::string lead = "Could not open " + dir.file("bad\xEF\xBF\xBD") + "/library.sqlite3: ";
  EXPECT_EQ(load.error().rfind(lead, 0), 0u) << load.error();
}

TEST(LibraryState, ShowsANewerLibraryUnchanged) {
  TempDir dir;
  const std::string path = dir.file("library.sqlite3");
  ASSERT_TRUE(write_database(path, "PRAGMA user_version=29;"));
  const auto before = read_file_bytes(path);
  LibraryState state(path, ProgramCopy::Installed);
  const auto load = state_load(state);
  ASSERT_FALSE(load);
  EXPECT_EQ(load.error(),
            "Could not open " + path + ": This library was created by a newer app. It has not been changed.");
  EXPECT_EQ(read_file_bytes(path), before);
}

TEST(LibraryState, MapsADuplicateBankAndKeepsTheConnectionInUse) {
  TempLibrary library;
  LibraryState state(library.path(), ProgramCopy::Installed);
  const auto duplicate = state_apply(state, change::CreateBank{"personal"});
  ASSERT_FALSE(duplicate);
  EXPECT_EQ(duplicate.error(), "A bank with that name already exists.");
  const auto invalid = state_apply(state, change::CreateBank{"  "});
  ASSERT_FALSE(invalid);
  EXPECT_EQ(invalid.error(), "Enter a name.");
  const auto loaded = state_load(state);
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(bank_names(*loaded), std::vector<std::string>{"Personal"});
}

TEST(LibraryState, ComposesADraftWithTheStoredSharedBlocks) {
  TempLibrary library;
  ASSERT_TRUE(library.connection().execute(
      "INSERT INTO blocks (id, prompt_id, key, mode) VALUES (40, NULL, 'tone', 'fixed');"
      "INSERT INTO block_options (id, block_id, name, text, flagged, position) VALUES (41, 40, '', 'calm', 0, 0);"));
  LibraryState state(library.path(), ProgramCopy::Installed);
  const auto composed = state_compose(state, "Be {{tone}} and {{gone}}.", {}, {});
  ASSERT_TRUE(composed) << composed.error();
  EXPECT_EQ(*composed, "Be calm and.");
}

TEST(LibraryState, NoticesOnlyTheCommitsOfOtherConnections) {
  TempLibrary library;
  LibraryState state(library.path(), ProgramCopy::Installed);
  ASSERT_TRUE(state_load(state));
  EXPECT_EQ(state_changed_elsewhere(state), false);
  ASSERT_TRUE(state_apply(state, change::CreateBank{"Work"}));
  EXPECT_EQ(state_changed_elsewhere(state), false);

  ASSERT_TRUE(library.connection().run("UPDATE banks SET name = 'Home' WHERE id = 1"));
  EXPECT_EQ(state_changed_elsewhere(state), true);
  EXPECT_EQ(state_changed_elsewhere(state), false);
}

TEST(LibraryState, ACommitBetweenTheOpeningAndTheFirstLookCounts) {
  TempLibrary library;
  LibraryState state(library.path(), ProgramCopy::Installed);
  ASSERT_TRUE(state_load(state));
  ASSERT_TRUE(library.connection().run("UPDATE banks SET name = 'Home' WHERE id = 1"));
  EXPECT_EQ(state_changed_elsewhere(state), true);
}

TEST(LibraryState, SerialisesWorkFromManyThreads) {
  TempLibrary library;
  LibraryState state(library.path(), ProgramCopy::Installed);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&state, i] {
      EXPECT_TRUE(state_apply(state, change::CreateBank{"Bank " + std::to_string(i)}));
      EXPECT_TRUE(state_load(state));
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(state_load(state).value().banks.size(), 9u);
}

}  // namespace
}  // namespace qs
