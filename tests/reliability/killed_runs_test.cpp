// The program killed at random moments: while it changes a library, and while it brings an old
// file to the current schema on its first opening. Every killed run must leave the file intact,
// and either exactly as it was or exactly as the whole run leaves it.
#include "library_states.h"

#include "cli/end_to_end/program_run.h"
#include "library/old_library_fixture.h"
#include "library/sqlite.h"
#include "library_generator.h"
#include "test_support/file_bytes.h"
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace qs {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int kKillsPerCase = 10;  // the sanitizer's runs are slower; fewer keep the suite short
#else
constexpr int kKillsPerCase = 30;
#endif

struct KilledChange {
  const char* name;
  std::vector<std::string> command;  // after "cli --library <file>"
  std::string input;                 // standard input, for save -
};

// Kills `kKillsPerCase` runs of the command on fresh copies of `original`, each at a random moment
// of a whole run's time, and judges what each left.
KillFigures kill_runs(const TempDir& dir, const std::string& original, const KilledChange& change,
                      std::mt19937& random) {
  const std::string bytes = read_file_bytes(original).value();
  const std::string input_file = dir.file("input.json");
  EXPECT_TRUE(write_file_bytes(input_file, change.input));
  const std::string work = dir.file("work.sqlite3");
  std::vector<std::string> args{program_path(), "cli", "--library", work};
  args.insert(args.end(), change.command.begin(), change.command.end());

  EXPECT_TRUE(write_file_bytes(work, bytes));
  const LibraryFileState before = examine_library(work);
  EXPECT_TRUE(write_file_bytes(work, bytes));
  const auto whole = time_whole_run(args, input_file);
  const LibraryFileState after = examine_library(work);
  EXPECT_EQ(after.problem, "");
  EXPECT_NE(after.content, before.content) << change.name << " changes nothing";

  KillFigures figures;
  auto judge = [&](bool killed, bool journal) {
    const LibraryFileState left = examine_library(work);
    ++figures.tried;
    if (!killed) ++figures.finished;
    if (!left.problem.empty()) {
      ADD_FAILURE() << change.name << ": " << left.problem;
    } else if (left.content == before.content) {
      ++figures.still_before;
      if (journal) ++figures.journals;
      ++figures.held;
    } else if (left.content == after.content) {
      ++figures.already_after;
      ++figures.held;
    } else {
      ADD_FAILURE() << change.name << ": the file is neither as before nor as after";
    }
  };
  auto journal_left = [&] {
    std::error_code ignored;
    return std::filesystem::file_size(work + "-journal", ignored) > 0 && !ignored;
  };
  std::uniform_int_distribution<std::int64_t> moment(0, whole.count() * 6 / 5);
  for (int i = 0; i < kKillsPerCase; ++i) {
    EXPECT_TRUE(write_file_bytes(work, bytes));
    std::remove((work + "-journal").c_str());
    const bool killed = run_and_kill(args, input_file, std::chrono::microseconds(moment(random)));
    judge(killed, journal_left());
  }
  // Random moments may all miss the commit on a slow or busy machine: one kill always lands in it.
  EXPECT_TRUE(write_file_bytes(work, bytes));
  std::remove((work + "-journal").c_str());
  const bool killed = run_and_kill_at_first_write(args, input_file, work);
  judge(killed, journal_left());
  std::printf("%s: %s\n", change.name, describe(figures).c_str());
  return figures;
}

TEST(KilledRuns, ChangesAreAllOrNothing) {
  const TempDir dir;
  const std::string original = dir.file("original.sqlite3");
  ASSERT_TRUE(generate_library(original, 1000));
  const std::vector<KilledChange> changes = {
      {"bank-delete", {"bank-delete", "2", "--yes"}, ""},
      {"tag-delete", {"tag-delete", "3", "--yes"}, ""},
      {"save update",
       {"save", "-"},
       R"({"id": 10, "text": "Rewritten for {{tone}} and {{persona}}.", "tags": ["urgent", "draft"],
           "blocks": [{"key": "tone", "mode": "many", "options": [{"text": "calm"}, {"text": "brief"}]}]})"},
      {"save new",
       {"save", "-"},
       R"({"bank": "Writing", "text": "{{a}} {{b}} {{c}}", "type": "Essay", "tags": ["blog", "story"], "blocks": [
           {"key": "a", "mode": "one", "options": [{"text": "one"}, {"text": "two"}]},
           {"key": "b", "mode": "fixed", "options": [{"text": "fixed"}]},
           {"key": "c", "mode": "many", "options": [{"text": "x"}, {"text": "y"}, {"text": "z"}]}]})"},
      {"type-update", {"type-update", "4", "Letters", "megaphone"}, ""},
  };
  std::mt19937 random(1801);
  KillFigures total;
  for (const KilledChange& change : changes) {
    const KillFigures figures = kill_runs(dir, original, change, random);
    total.tried += figures.tried;
    total.held += figures.held;
    total.still_before += figures.still_before;
    total.journals += figures.journals;
    total.already_after += figures.already_after;
    total.finished += figures.finished;
  }
  std::printf("changes: %s\n", describe(total).c_str());
  EXPECT_EQ(total.held, total.tried);
  // The moments fall on both sides of the commit, and inside transactions.
  EXPECT_GT(total.journals, 0);
  EXPECT_GT(total.already_after - total.finished, 0);
}

// A version-1 file of 2,000 prompts, a quarter of them with markers that become blocks.
void make_old_library(const std::string& path) {
  auto connection = Connection::open(path, Connection::Access::ReadWriteCreate);
  ASSERT_TRUE(connection);
  ASSERT_TRUE(build_old_library(*connection, 1));
  ASSERT_TRUE(connection->execute(R"sql(
      WITH RECURSIVE n(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM n WHERE i < 2009)
      INSERT INTO prompts(id, bank_id, group_id, name, text, notes)
      SELECT i, 1 + i % 2, 1 + i % 3, 'Prompt ' || i,
             CASE WHEN i % 4 = 0 THEN 'Ask {{client}} about {{ topic }} of ' || i ELSE 'Plain text ' || i END,
             'note ' || i FROM n;)sql"));
}

TEST(KilledRuns, TheFirstOpeningOfAnOldFileIsAllOrNothing) {
  const TempDir dir;
  const std::string original = dir.file("old.sqlite3");
  make_old_library(original);
  std::mt19937 random(1802);
  const KillFigures figures = kill_runs(dir, original, {"first opening", {"overview"}, ""}, random);
  EXPECT_EQ(figures.held, figures.tried);
  EXPECT_GT(figures.journals, 0);
}

}  // namespace
}  // namespace qs
