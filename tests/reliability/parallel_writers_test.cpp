// Several runs of the program writing one library at once: each change either lands whole or is
// refused with the database's message, and nothing that a run reported as saved is lost.
#include "library_states.h"

#include "cli/end_to_end/program_run.h"
#include "library/library_file.h"
#include "library/logical_schema.h"
#include "library/old_library_fixture.h"
#include "main/library_state.h"
#include "platform/unique_fd.h"
#include "test_support/temp_dir.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace qs {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int kRunsPerWriter = 8;
#else
constexpr int kRunsPerWriter = 25;
#endif
constexpr int kWriters = 4;

TEST(ParallelWriters, NothingSavedIsLost) {
  const TempDir dir;
  const std::string library = dir.file("library.sqlite3");
  ASSERT_TRUE(open_library(library));

  // Each writer creates banks and prompts of its own names; runs of another writer go on meanwhile.
  std::vector<std::vector<std::string>> saved(kWriters);
  std::vector<std::vector<std::string>> refused(kWriters);
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      for (int r = 0; r < kRunsPerWriter; ++r) {
        // GCC 12 at -O3 reports a false overlap in `"literal" + std::string` (its bug 105651).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
        const std::string name = "w" + std::to_string(w) + "-" + std::to_string(r);
#pragma GCC diagnostic pop
        const ProgramRun run =
            r % 2 == 0
                ? run_cli_on(library, {"bank-create", name})
                : run_cli_on(library, {"save", "-"},
                             R"({"bank": "Personal", "name": ")" + name + R"(", "text": "Text of )" + name + R"("})");
        (run.exit_code == 0 ? saved : refused)[w].push_back(run.exit_code == 0 ? name : name + ": " + run.err);
      }
    });
  }
  for (std::thread& writer : writers) writer.join();

  auto connection = Connection::open(library, Connection::Access::ReadOnly);
  ASSERT_TRUE(connection);
  std::set<std::string> stored;
  for (const std::string& name : first_column(*connection,
                                              "SELECT name FROM banks WHERE name LIKE 'w%' "
                                              "UNION ALL SELECT name FROM prompts")) {
    EXPECT_TRUE(stored.insert(name).second) << name << " is stored twice";
  }
  std::set<std::string> reported;
  int tried = 0;
  for (int w = 0; w < kWriters; ++w) {
    reported.insert(saved[w].begin(), saved[w].end());
    tried += static_cast<int>(saved[w].size() + refused[w].size());
    for (const std::string& failure : refused[w]) {
      EXPECT_TRUE(failure.ends_with(": error: database is locked\n")) << failure;
    }
  }
  EXPECT_EQ(stored, reported);
  EXPECT_EQ(examine_library(library).problem, "");
  std::printf("parallel writers: tried %d, held %d (saved %zu, refused as locked %d)\n", tried,
              stored == reported ? tried : 0, reported.size(), tried - static_cast<int>(reported.size()));
}

// True while a process other than this one holds SQLite's write lock on the file (its reserved
// byte, just past the first GiB).
bool another_holds_the_write_lock(const std::string& library) {
  const UniqueFd file(::open(library.c_str(), O_RDONLY | O_CLOEXEC));
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = 0x40000001;
  probe.l_len = 1;
  return file.get() >= 0 && ::fcntl(file.get(), F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

// A save whose text names 100,000 distinct blocks holds the write lock only as long as finding
// them takes, so a run that asks for it meanwhile gets its turn within the busy timeout.
TEST(ParallelWriters, ASaveOfManyDistinctMarkersLeavesRoomForOthers) {
  const TempDir dir;
  const std::string library = dir.file("library.sqlite3");
  ASSERT_TRUE(open_library(library));
  std::string text;
  for (int i = 0; i < 100'000; ++i) text += "{{k" + std::to_string(i) + "}} ";
  std::atomic<bool> read_its_input = false, ended = false;
  ProgramRun big;
  std::thread save([&] {
    big = run_program(program_path(), {"cli", "--library", library, "save", "-"},
                      R"({"bank": "Personal", "text": ")" + text + "\"}", Output::Collect,
                      [&] { read_its_input = true; });
    ended = true;
  });
  // Once it has its input, the save has opened the library: the write lock it takes then is its
  // change's. A save that is done by the time it is looked for held it only briefly.
  while (!ended && !(read_its_input && another_holds_the_write_lock(library))) std::this_thread::yield();
  const ProgramRun beside = run_cli_on(library, {"bank-create", "Beside"});
  save.join();
  EXPECT_EQ(big.err, "error: Every {{name}} in the prompt text needs a block.\n");
  EXPECT_EQ(beside.exit_code, 0) << beside.err;
}

// Agents' runs beside a panel while the user moves the library away: the panel makes no new
// library at the path, so every run that answered success saved into the moved file, and the runs
// that come later find no library.
TEST(ParallelWriters, EverySaveBesideThePanelIsInTheFileMovedAway) {
  const TempDir dir;
  const std::string library = dir.file("library.sqlite3");
  const std::string moved = dir.file("moved.sqlite3");
  ASSERT_TRUE(open_library(library));
  LibraryState panel(library, ProgramCopy::Testing);
  ASSERT_TRUE(state_load(panel));
  // The panel's watcher and its page's reloads, as fast as they come.
  std::atomic<bool> stop = false;
  std::atomic<int> panel_calls = 0;
  std::thread page([&] {
    while (!stop) {
      if (state_changed_elsewhere(panel).value_or(false)) (void)state_load(panel);
      ++panel_calls;
    }
  });

  constexpr int kAgents = 10;
  constexpr int kRunsEach = kRunsPerWriter / 2;
  std::vector<std::vector<std::string>> saved(kAgents), refused(kAgents);
  std::vector<std::thread> agents;
  for (int a = 0; a < kAgents; ++a) {
    agents.emplace_back([&, a] {
      for (int r = 0; r < kRunsEach; ++r) {
        // The first agent moves the library halfway, and goes on once the panel has looked twice.
        if (a == 0 && r == kRunsEach / 2) {
          std::filesystem::rename(library, moved);
          for (const int seen = panel_calls; panel_calls < seen + 2;) std::this_thread::yield();
        }
        const std::string name = std::string("a") + std::to_string(a) + "-" + std::to_string(r);
        const ProgramRun run =
            run_cli_on(library, {"save", R"({"bank": "Personal", "name": ")" + name + R"(", "text": "x"})"});
        (run.exit_code == 0 ? saved : refused)[a].push_back(run.exit_code == 0 ? name : name + ": " + run.err);
      }
    });
  }
  for (std::thread& agent : agents) agent.join();
  stop = true;
  page.join();

  auto connection = Connection::open(moved, Connection::Access::ReadOnly);
  ASSERT_TRUE(connection);
  const std::vector<std::string> names = first_column(*connection, "SELECT name FROM prompts");
  const std::set<std::string> stored(names.begin(), names.end());
  EXPECT_EQ(stored.size(), names.size());
  std::set<std::string> reported;
  int missing = 0, moved_under_it = 0, locked = 0;
  for (int a = 0; a < kAgents; ++a) {
    reported.insert(saved[a].begin(), saved[a].end());
    // A run that opened the file before it moved and writes after is refused by SQLite, which
    // writes no file that has left the name its journal is named after.
    for (const std::string& failure : refused[a]) {
      if (failure.ends_with(": error: There is no library at " + library + ".\n")) {
        ++missing;
      } else if (failure.ends_with(": error: attempt to write a readonly database\n")) {
        ++moved_under_it;
      } else if (failure.ends_with(": error: database is locked\n")) {
        ++locked;
      } else {
        ADD_FAILURE() << failure;
      }
    }
  }
  EXPECT_EQ(stored, reported);
  EXPECT_FALSE(std::filesystem::exists(library));
  EXPECT_EQ(examine_library(moved).problem, "");
  std::printf(
      "saves beside the panel: tried %d, %zu saved into the moved file, refused %d (no library %d, "
      "moved while open %d, locked %d)\n",
      kAgents * kRunsEach, reported.size(), missing + moved_under_it + locked, missing, moved_under_it, locked);
}

}  // namespace
}  // namespace qs
