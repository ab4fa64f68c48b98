// The command line at the edges of memory and input size: a failure is a message and status 1,
// and the library is left as it was.
#include "cli_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qs {
namespace {

// The program's run under a limit of its address space, in MiB.
ProgramRun run_limited(int mebibytes, const CliLibrary& library, const std::vector<std::string>& command,
                       const std::string& input) {
  std::vector<std::string> args{"-c", "ulimit -v " + std::to_string(mebibytes * 1024) + "; exec \"$0\" \"$@\"",
                                program_path(), "cli", "--library", library.path()};
  args.insert(args.end(), command.begin(), command.end());
  return run_program("/bin/sh", args, input);
}

TEST(CliLimits, RunningOutOfMemoryIsAMessageAndLeavesTheLibrary) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer reserves more address space than the limit allows";
#endif
  const CliLibrary library;
  const std::string before = library.bytes();
  const ProgramRun run = run_limited(200, library, {"save", "-"},
                                     R"({"bank":"Personal","text":"Hi","tags":[")" + std::string(100'000'000, 't') + "\"]}");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "error: out of memory\n");
  EXPECT_EQ(library.bytes(), before);
}

}  // namespace
}  // namespace qs
