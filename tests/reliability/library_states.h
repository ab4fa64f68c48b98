// What the reliability tests judge a library file by, and runs of the program that are cut short.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace qs {

// A library file as the next user of it finds it, once SQLite has rolled back whatever a killed
// run left half done.
struct LibraryFileState {
  std::string problem;  // empty when the integrity and foreign-key checks pass
  std::string content;  // every row of every table and the version, the times changes stamp left out
};

LibraryFileState examine_library(const std::string& path);

// One run of the program with these arguments (standard input from `input_file`, or none), which
// is killed with SIGKILL after `delay`. True when it was still running then. Its answer goes to a
// pipe that nobody reads, as beside a caller slow to take it: a run that has committed and
// answers more than the pipe holds waits there until it is killed.
bool run_and_kill(const std::vector<std::string>& args, const std::string& input_file, std::chrono::microseconds delay);

// The same, killed as soon as the run writes to `written_file` (the library: its commit has begun,
// with the journal that undoes it beside it), or after a minute without a write.
bool run_and_kill_at_first_write(const std::vector<std::string>& args, const std::string& input_file,
                                 const std::string& written_file);

// How long one whole run takes.
std::chrono::microseconds time_whole_run(const std::vector<std::string>& args, const std::string& input_file);

// Kills tried, and how each one left the file.
struct KillFigures {
  int tried = 0;
  int held = 0;           // intact, and either as before or as after the whole run
  int still_before = 0;   // the run had not committed yet
  int journals = 0;       // of those, left a journal of a half-done transaction behind
  int already_after = 0;  // the run had committed
  int finished = 0;       // the run ended before the kill came
};

std::string describe(const KillFigures& figures);

}  // namespace qs
