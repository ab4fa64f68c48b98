// Library files for runs of the command line: a fresh library, or a copy of a prepared one.
#pragma once

#include "library/library_file.h"
#include "program_run.h"
#include "test_support/file_bytes.h"
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <regex>
#include <string>
#include <vector>

namespace qs {

// A library file of its own, created by the store and closed again, so that only the program
// under test holds it open.
class CliLibrary {
 public:
  CliLibrary() : path_(dir_.file("library.sqlite3")) {
    auto opened = open_library(path_);
    if (!opened) ADD_FAILURE() << "open_library: " << debug_text(opened.error());
  }
  // A copy of another library's file.
  explicit CliLibrary(const std::string& bytes) : path_(dir_.file("library.sqlite3")) {
    if (!write_file_bytes(path_, bytes)) ADD_FAILURE() << "could not copy the library";
  }

  const std::string& path() const { return path_; }
  const TempDir& dir() const { return dir_; }
  std::string bytes() const { return read_file_bytes(path_).value_or(""); }

  ProgramRun run(std::vector<std::string> args, const std::string& input = "") const {
    return run_cli_on(path_, std::move(args), input);
  }

  // Runs a command that must succeed and answers its JSON.
  nlohmann::json ok(std::vector<std::string> args, const std::string& input = "") const {
    const ProgramRun run = this->run(args, input);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.out.ends_with("\n") && run.out.find('\n') == run.out.size() - 1) << run.out;
    return nlohmann::json::parse(run.out, nullptr, /*allow_exceptions=*/false);
  }

 private:
  TempDir dir_;
  std::string path_;
};

// The answer with its stored times replaced, for comparing whole lines.
inline std::string without_times(const std::string& line) {
  static const std::regex times(R"re("(createdAt|updatedAt)":"[^"]*")re");
  return std::regex_replace(line, times, "\"$1\":\"T\"");
}

}  // namespace qs
