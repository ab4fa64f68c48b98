// Runs one of the store's benchmark cases once after a warm-up run, for counting its
// instructions: qs_run_case CASE PATH PROMPTS, under
// valgrind --tool=callgrind --toggle-collect='qs::measured_run*' (bench/instructions.sh).
#include "library_cases.h"

#include "library/library_file.h"
#include "platform/memory_reuse.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace qs {

// Only this call is counted; the warm-up before it fills SQLite's and the system's caches as the
// timed benchmark's repetitions do.
[[gnu::noinline]] LibResult<std::size_t> measured_run(const CaseRun& run) { return run(); }

}  // namespace qs

int main(int argc, char** argv) {
  qs::keep_freed_memory_for_reuse();  // as the program does at its start
  if (argc != 4) {
    std::fputs("usage: qs_run_case CASE PATH PROMPTS\n", stderr);
    return 2;
  }
  const qs::LibraryCase* library_case = qs::find_library_case(argv[1]);
  if (library_case == nullptr) {
    std::fprintf(stderr, "no case %s\n", argv[1]);
    return 2;
  }
  const std::string path = argv[2];
  auto connection = qs::open_library(path);
  if (!connection) {
    std::fprintf(stderr, "%s\n", qs::display_text(connection.error()).c_str());
    return 1;
  }
  auto run = library_case->prepare(*connection, path, std::atoll(argv[3]));
  if (!run) {
    std::fprintf(stderr, "%s\n", qs::display_text(run.error()).c_str());
    return 1;
  }
  for (int i = 0; i < 2; ++i) {
    if (auto done = i == 0 ? (*run)() : qs::measured_run(*run); !done) {
      std::fprintf(stderr, "%s\n", qs::display_text(done.error()).c_str());
      return 1;
    }
  }
  return 0;
}
