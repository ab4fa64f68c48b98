// Runs a program with the given arguments and standard input and collects what it wrote.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qs {

struct ProgramRun {
  int exit_code = -1;  // -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// ClosedPipe: standard output is a pipe whose reading end is closed before the program starts.
enum class Output { Collect, ClosedPipe };

// `input_written` is called once the program has taken all of its input but what a pipe holds.
ProgramRun run_program(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                       Output output = Output::Collect, const std::function<void()>& input_written = {});

// The built program under test.
inline std::string program_path() { return QS_PROGRAM_PATH; }

// `quillstacks cli --library <library> <args...>`.
inline ProgramRun run_cli_on(const std::string& library, std::vector<std::string> args, const std::string& input = "") {
  args.insert(args.begin(), {"cli", "--library", library});
  return run_program(program_path(), args, input);
}

}  // namespace qs
