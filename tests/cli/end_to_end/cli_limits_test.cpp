// The command line at the edges of memory and input size: a failure is a message and status 1,
// and the library is left as it was.
#include "cli_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qs {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCanLimitMemory = false;  // the sanitizer reserves more address space than any limit
#else
constexpr bool kCanLimitMemory = true;
#endif

// The program's run under a limit of its address space, in MiB, with standard input from `input`
// or else from the file `input_file`.
ProgramRun run_limited(int mebibytes, const CliLibrary& library, const std::vector<std::string>& command,
                       const std::string& input, const std::string& input_file = "") {
  std::string script = kCanLimitMemory ? "ulimit -v " + std::to_string(mebibytes * 1024) + "; " : "";
  script += "exec \"$0\" \"$@\"";
  if (!input_file.empty()) script += " < '" + input_file + "'";
  std::vector<std::string> args{"-c", script, program_path(), "cli", "--library", library.path()};
  args.insert(args.end(), command.begin(), command.end());
  return run_program("/bin/sh", args, input);
}

TEST(CliLimits, RunningOutOfMemoryIsAMessageAndLeavesTheLibrary) {
  if (!kCanLimitMemory) GTEST_SKIP() << "no memory limit under the sanitizer";
  const CliLibrary library;
  const std::string before = library.bytes();
  const ProgramRun run =
      run_limited(200, library, {"save", "-"},
                  R"({"bank":"Personal","text":"Hi","tags":[")" + std::string(100'000'000, 't') + "\"]}");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "error: out of memory\n");
  EXPECT_EQ(library.bytes(), before);
}

// Beside one prompt of 50 MB, each limit is met while the answer is written, with objects and
// arrays of the JSON writer still open. A save makes its answer before it commits, so it is taken
// back with the answer. The input comes from a file, which the reader takes in one piece.
TEST(CliLimits, RunningOutOfMemoryWhileWritingTheAnswerIsAMessage) {
  if (!kCanLimitMemory) GTEST_SKIP() << "no memory limit under the sanitizer";
  const std::string large_prompt = R"({"bank":"Personal","text":")" + std::string(50'000'000, 'x') + "\"}";
  const CliLibrary prepared;
  ASSERT_EQ(prepared.run({"save", "-"}, large_prompt).exit_code, 0);
  const std::string input_file = prepared.dir().file("prompt.json");
  ASSERT_TRUE(write_file_bytes(input_file, large_prompt));
  struct Case {
    std::vector<std::string> command;
    int mebibytes;
  };
  const Case cases[] = {
      {{"get", "1"}, 232},
      {{"list"}, 232},
      {{"save", "-"}, 280},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command.front());
    const CliLibrary library(prepared.bytes());
    const ProgramRun run = run_limited(c.mebibytes, library, c.command, "", input_file);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "error: out of memory\n");
    EXPECT_EQ(library.bytes(), prepared.bytes());
  }
}

TEST(CliLimits, SaveReadsAtMost256MiBOfStandardInput) {
  const CliLibrary library;
  const std::string before = library.bytes();
  const ProgramRun run = run_limited(1024, library, {"save", "-"}, "", "/dev/zero");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "error: The input is larger than 256 MiB.\n");
  EXPECT_EQ(library.bytes(), before);
}

// The input and the text read from it, each about once: 100 MB of input is read to its last key
// within 300 MB of address space.
TEST(CliLimits, TheSaveReaderTakesAboutTheRoomOfItsInput) {
  if (!kCanLimitMemory) GTEST_SKIP() << "no memory limit under the sanitizer";
  const CliLibrary library;
  const ProgramRun run =
      run_limited(300, library, {"save", "-"}, R"({"text":")" + std::string(100'000'000, 'x') + R"(","bogus":1})");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_TRUE(run.err.starts_with("error: Invalid prompt JSON: unknown field `bogus`, expected one of ")) << run.err;
}

}  // namespace
}  // namespace qs
