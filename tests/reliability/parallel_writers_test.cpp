// Several runs of the program writing one library at once: each change either lands whole or is
// refused with the database's message, and nothing that a run reported as saved is lost.
#include "library_states.h"

#include "cli/end_to_end/program_run.h"
#include "library/library_file.h"
#include "library/logical_schema.h"
#include "library/old_library_fixture.h"
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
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

// A save whose text names 100,000 distinct blocks holds the write lock only as long as finding
// them takes, so a run beside it gets its turn within the busy timeout.
TEST(ParallelWriters, ASaveOfManyDistinctMarkersLeavesRoomForOthers) {
  const TempDir dir;
  const std::string library = dir.file("library.sqlite3");
  ASSERT_TRUE(open_library(library));
  std::string text;
  for (int i = 0; i < 100'000; ++i) text += "{{k" + std::to_string(i) + "}} ";
  ProgramRun big;
  std::thread save([&] {
    big = run_cli_on(library, {"save", "-"}, R"({"bank": "Personal", "text": ")" + text + "\"}");
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const ProgramRun beside = run_cli_on(library, {"bank-create", "Beside"});
  save.join();
  EXPECT_EQ(big.err, "error: Every {{name}} in the prompt text needs a block.\n");
  EXPECT_EQ(beside.exit_code, 0) << beside.err;
}

}  // namespace
}  // namespace qs
