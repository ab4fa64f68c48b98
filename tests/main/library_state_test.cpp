#include "main/library_state.h"
#include "platform/text_result.h"

#include "library/library_file.h"
#include "library/snapshot_read.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <expected>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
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
  EXPECT_EQ(bank_names(*changed->library), (std::vector<std::string>{"Personal", "Work"}));
  EXPECT_EQ(changed->prompt_id, std::nullopt);
  EXPECT_TRUE(state.connection->query_int64("SELECT COUNT(*) FROM temp.first_connection"));
}

// What another connection reads in the file; nothing when no file is there.
std::vector<std::string> banks_in_file(const std::filesystem::path& path) {
  auto connection = open_library(path.string(), LibraryCreation::Never);
  if (!connection) return {};
  return bank_names(read_library_in_transaction(*connection).value());
}

const std::string kReplacedText =
    "The library file was replaced or moved while quillstacks was open. The panel now shows the file at its path; "
    "make the change again.";

std::string gone_text(const std::string& path) {
  return "The library file is gone: " + path + ". Put it back, or restart quillstacks to make a new one.";
}

// A library in a folder of its own, "lib/library.sqlite3", that the page has loaded, and a second
// library "other.sqlite3" beside the folder with the bank "Other". `at` runs `step` once, at that
// point of the library work.
class LibraryFileGoes : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir.path() / "lib");
    Connection other = open_library(other_path().string()).value();
    ASSERT_TRUE(other.run("INSERT INTO banks(name) VALUES ('Other')"));
    ASSERT_TRUE(state_load(state));
  }

  std::filesystem::path path() const { return dir.path() / "lib" / "library.sqlite3"; }
  std::filesystem::path other_path() const { return dir.path() / "other.sqlite3"; }

  void at(LibraryStep point, std::function<void()> step) {
    chosen = point;
    this->step = std::move(step);
  }

  TempDir dir;
  std::optional<LibraryStep> chosen;
  std::function<void()> step;
  LibraryState state{path().string(), ProgramCopy::Testing, [this](LibraryStep reached) {
                       if (reached == chosen && step) std::exchange(step, nullptr)();
                     }};
};

// Ways in which the file stops being the one at the path, and where the file that was open can
// be read afterwards.
struct Way {
  const char* name;
  void (*take_away)(const std::filesystem::path& dir);
  const char* original;  // the file that was open, relative to the test's folder
};

void PrintTo(const Way& way, std::ostream* os) { *os << way.name; }

const Way kWays[] = {
    // A restored backup or a sync tool's new copy renamed over it; a link keeps the old file.
    {"AnotherMovedOver",
     [](const std::filesystem::path& dir) {
       std::filesystem::create_hard_link(dir / "lib" / "library.sqlite3", dir / "lib" / "kept.sqlite3");
       std::filesystem::rename(dir / "other.sqlite3", dir / "lib" / "library.sqlite3");
     },
     "lib/kept.sqlite3"},
    {"MovedAway",
     [](const std::filesystem::path& dir) {
       std::filesystem::rename(dir / "lib" / "library.sqlite3", dir / "lib" / "moved.sqlite3");
     },
     "lib/moved.sqlite3"},
    {"FolderMovedAway",
     [](const std::filesystem::path& dir) { std::filesystem::rename(dir / "lib", dir / "moved-lib"); },
     "moved-lib/library.sqlite3"},
    // Deleted by the user or a cleanup; a link keeps the old file to look into.
    {"Deleted",
     [](const std::filesystem::path& dir) {
       std::filesystem::create_hard_link(dir / "lib" / "library.sqlite3", dir / "lib" / "kept.sqlite3");
       std::filesystem::remove(dir / "lib" / "library.sqlite3");
     },
     "lib/kept.sqlite3"},
};

struct DuringAChange {
  Way way;
  LibraryStep point;
  bool saved;  // the answer, and what the file that was open holds
};

void PrintTo(const DuringAChange& c, std::ostream* os) {
  PrintTo(c.way, os);
  *os << " at step " << static_cast<int>(c.point);
}

class GoesDuringAChange : public LibraryFileGoes, public testing::WithParamInterface<DuringAChange> {};

TEST_P(GoesDuringAChange, TheChangeLandsOnceInTheFileThatWasOpenOrNowhere) {
  const DuringAChange& c = GetParam();
  const bool other_moved_over = std::string_view(c.way.name) == "AnotherMovedOver";
  at(c.point, [&] { c.way.take_away(dir.path()); });
  const auto changed = state_apply(state, change::CreateBank{"Edit"});
  if (c.saved) {
    ASSERT_TRUE(changed) << changed.error();
    EXPECT_EQ(bank_names(*changed->library), (std::vector<std::string>{"Edit", "Personal"}));
  } else {
    EXPECT_EQ(changed, std::unexpected(kReplacedText));
  }
  using Names = std::vector<std::string>;
  const Names original = c.saved ? Names{"Edit", "Personal"} : Names{"Personal"};
  EXPECT_EQ(banks_in_file(dir.path() / c.way.original), original);
  // Nothing reached the file at the path, and none was made there.
  const Names at_path = other_moved_over ? Names{"Other", "Personal"} : Names{};
  EXPECT_EQ(banks_in_file(path()), at_path);
  EXPECT_EQ(std::filesystem::exists(path()), other_moved_over);

  // The watcher has the page follow the path, once.
  EXPECT_EQ(state_changed_elsewhere(state), true);
  EXPECT_EQ(state_changed_elsewhere(state), false);
  const auto loaded = state_load(state);
  if (other_moved_over) {
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(bank_names(*loaded), (std::vector<std::string>{"Other", "Personal"}));
  } else {
    EXPECT_EQ(loaded, std::unexpected(gone_text(path().string())));
  }
}

std::vector<DuringAChange> during_a_change() {
  std::vector<DuringAChange> cases;
  for (const Way& way : kWays) {
    cases.push_back({way, LibraryStep::BeforeTransaction, false});
    // A folder moved away takes the change's journal with it: SQLite cannot finish the commit
    // and the change is rolled back.
    cases.push_back({way, LibraryStep::BeforeCommit, std::string_view(way.name) != "FolderMovedAway"});
    cases.push_back({way, LibraryStep::Committed, true});
  }
  return cases;
}

std::string case_name(const testing::TestParamInfo<DuringAChange>& info) {
  constexpr const char* kPoints[] = {"Opened", "BeforeTransaction", "BeforeCommit", "Committed"};
  return std::string(info.param.way.name) + kPoints[static_cast<int>(info.param.point)];
}

INSTANTIATE_TEST_SUITE_P(Ways, GoesDuringAChange, testing::ValuesIn(during_a_change()), case_name);

class GoesBetweenLoadAndChange : public LibraryFileGoes, public testing::WithParamInterface<Way> {};

TEST_P(GoesBetweenLoadAndChange, TheChangeIsNotAppliedUntilThePageHasReadTheFileAtThePath) {
  GetParam().take_away(dir.path());
  const bool other_moved_over = std::string_view(GetParam().name) == "AnotherMovedOver";
  const auto changed = state_apply(state, change::CreateBank{"Edit"});
  EXPECT_EQ(changed, std::unexpected(other_moved_over ? kReplacedText : gone_text(path().string())));
  EXPECT_EQ(state_compose(state, "x", {}, {}),
            other_moved_over ? TextResult<std::string>("x") : std::unexpected(gone_text(path().string())));
  EXPECT_EQ(banks_in_file(dir.path() / GetParam().original), std::vector<std::string>{"Personal"});
  EXPECT_EQ(std::filesystem::exists(path()), other_moved_over);
  EXPECT_EQ(std::filesystem::exists(dir.path() / "lib"), std::string_view(GetParam().name) != "FolderMovedAway");

  EXPECT_EQ(state_changed_elsewhere(state), true);
  if (!other_moved_over) return;
  // Once the page has read the file there, changes go to it.
  ASSERT_TRUE(state_load(state));
  const auto again = state_apply(state, change::CreateBank{"Edit"});
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(banks_in_file(path()), (std::vector<std::string>{"Edit", "Other", "Personal"}));
  EXPECT_EQ(banks_in_file(dir.path() / GetParam().original), std::vector<std::string>{"Personal"});
}

INSTANTIATE_TEST_SUITE_P(Ways, GoesBetweenLoadAndChange, testing::ValuesIn(kWays),
                         [](const testing::TestParamInfo<Way>& info) { return info.param.name; });

TEST_F(LibraryFileGoes, AGoneFileIsNotMadeAgainAndOnePutBackIsFollowed) {
  std::filesystem::rename(path(), dir.path() / "away.sqlite3");
  EXPECT_EQ(state_load(state), std::unexpected(gone_text(path().string())));
  EXPECT_EQ(state_changed_elsewhere(state), true);
  EXPECT_EQ(state_changed_elsewhere(state), false);
  EXPECT_FALSE(std::filesystem::exists(path()));

  std::filesystem::rename(other_path(), path());
  EXPECT_EQ(state_changed_elsewhere(state), true);
  EXPECT_EQ(state_changed_elsewhere(state), false);
  const auto loaded = state_load(state);
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(bank_names(*loaded), (std::vector<std::string>{"Other", "Personal"}));
  ASSERT_TRUE(state_apply(state, change::CreateBank{"Edit"}));
  EXPECT_EQ(banks_in_file(path()), (std::vector<std::string>{"Edit", "Other", "Personal"}));
}

// The file at the path changes while the panel opens it again: the connection is not kept on a
// file that is gone.
TEST_P(GoesBetweenLoadAndChange, WhileThePanelReopensThePathItEndsOnTheFileThere) {
  std::filesystem::copy_file(path(), dir.path() / "copy.sqlite3");
  std::filesystem::rename(dir.path() / "copy.sqlite3", path());
  at(LibraryStep::Opened, [&] { GetParam().take_away(dir.path()); });
  const bool other_moved_over = std::string_view(GetParam().name) == "AnotherMovedOver";
  EXPECT_EQ(state_load(state), std::unexpected(other_moved_over ? kReplacedText : gone_text(path().string())));
  EXPECT_FALSE(state.connection.has_value());
  if (!other_moved_over) {
    EXPECT_EQ(state_load(state), std::unexpected(gone_text(path().string())));
    return;
  }
  ASSERT_TRUE(state_load(state));
  ASSERT_TRUE(state_apply(state, change::CreateBank{"Edit"}));
  EXPECT_EQ(banks_in_file(path()), (std::vector<std::string>{"Edit", "Other", "Personal"}));
}

// Entries at the path that are no library file are named for what they are and left as they are.
TEST(LibraryState, NamesWhatIsAtThePathAndLeavesIt) {
  TempDir dir;
  const std::string folder = dir.file("folder.sqlite3");
  std::filesystem::create_directory(folder);
  const std::string fifo = dir.file("fifo.sqlite3");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string loop = dir.file("loop.sqlite3");
  std::filesystem::create_symlink("loop.sqlite3", loop);
  const std::pair<std::string, std::string> cases[] = {
      {folder, folder + " is a folder, not a library file."},
      {fifo, fifo + " is not a regular file."},
      {loop, "Too many levels of symbolic links (os error 40)"},
  };
  for (const auto& [path, reason] : cases) {
    LibraryState state(path, ProgramCopy::Installed);
    EXPECT_EQ(state_load(state), std::unexpected("Could not open " + path + ": " + reason));
    EXPECT_EQ(state_apply(state, change::CreateBank{"Work"}),
              std::unexpected("Could not open " + path + ": " + reason));
  }
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_EQ(std::filesystem::read_symlink(loop), "loop.sqlite3");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3);
}

TEST(LibraryState, LetsTheSelectionFollowTheEdit) {
  TempLibrary library;
  LibraryState state(library.path(), ProgramCopy::Installed);
  const auto changed = state_apply(state, change::CreateBank{"Work"});
  ASSERT_TRUE(changed) << changed.error();
  ASSERT_EQ(changed->library->banks.size(), 2u);
  EXPECT_EQ(changed->library->preferences.bank_id, changed->library->banks[1].id);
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
