// A library of a version the program does not know is refused, and its file stays byte for byte
// as it was, whichever command opened it.
#include "cli/end_to_end/program_run.h"
#include "library/library_file.h"
#include "test_support/file_bytes.h"
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace qs {
namespace {

// Each version gets a library file of its own, made by the program itself and then marked, so
// apart from its version number it is a normal library with one bank added.
TEST(RefusedVersions, StayByteIdentical) {
  // The last two entries are the ends of the signed 32-bit range in which SQLite keeps
  // user_version.
  const std::vector<std::string> versions = {"9",  "10", "11", "12", "14",   "15", "16",         "20",         "21",
                                             "22", "23", "24", "29", "1000", "-1", "2147483647", "-2147483648"};
  const std::vector<std::vector<std::string>> commands = {
      {"overview"}, {"bank-create", "New"}, {"save", R"({"bank": "Personal", "text": "x"})"}};
  const TempDir dir;
  int tried = 0;
  int held = 0;
  for (const std::string& version : versions) {
    const std::string path = dir.file("v" + version + ".sqlite3");
    {
      // The connection goes out of scope with this block, before the file's bytes are taken.
      Connection connection = open_library(path).value();
      ASSERT_TRUE(connection.run("INSERT INTO banks(name) VALUES ('Kept')"));
      ASSERT_TRUE(connection.execute("PRAGMA user_version=" + version));
    }
    const std::string before = read_file_bytes(path).value();
    for (const std::vector<std::string>& command : commands) {
      ++tried;
      const ProgramRun run = run_cli_on(path, command);
      // Negative versions must get the same words as high ones.
      const bool refused = run.exit_code == 1 && run.out.empty() &&
                           run.err == "error: This library was created by a newer app. It has not been changed.\n";
      // A rollback journal left beside the file would mean that a write had begun, even if the
      // library's own bytes still match.
      const bool unchanged = read_file_bytes(path) == before && !std::filesystem::exists(path + "-journal");
      EXPECT_TRUE(refused) << version << ": " << run.err;
      EXPECT_TRUE(unchanged) << version;
      // The expectations above do not end the loop, so the tally covers all 17 versions times 3
      // commands, 51 runs.
      if (refused && unchanged) ++held;
    }
  }
  std::printf("refused versions: tried %d, held %d\n", tried, held);
}

}  // namespace
}  // namespace qs
