// The store's costs on generated libraries of 1,000 and 10,000 prompts: reading and writing the
// snapshot (beside the sqlite3 shell dumping the same tables as JSON), one change, a draft.
#include "library_cases.h"
#include "library_generator.h"

#include "library/library_file.h"
#include "platform/memory_reuse.h"
#include "test_support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

namespace qs {
namespace {

// The generated libraries live in one fresh folder for the whole run.
class Libraries {
 public:
  // The path of the library with that many prompts and that selection, generated on first use.
  const std::string& path(std::int64_t prompts, BankSelection selection) {
    const std::string name =
        "library-" + std::to_string(prompts) + (selection == BankSelection::First ? "-bank" : "") + ".sqlite3";
    auto [entry, added] = paths_.try_emplace({prompts, selection}, folder_.file(name));
    if (added) {
      if (auto done = generate_library(entry->second, prompts, selection); !done) {
        std::fprintf(stderr, "generating %lld prompts: %s\n", static_cast<long long>(prompts),
                     display_text(done.error()).c_str());
        std::abort();
      }
    }
    return entry->second;
  }

 private:
  TempDir folder_;
  std::map<std::pair<std::int64_t, BankSelection>, std::string> paths_;
};

Libraries& libraries() {
  static Libraries instance;
  return instance;
}

void run_case(benchmark::State& state, const LibraryCase& library_case) {
  const std::int64_t prompts = state.range(0);
  const std::string& path = libraries().path(prompts, library_case.selection);
  auto connection = open_library(path);
  if (!connection) {
    state.SkipWithError(display_text(connection.error()).c_str());
    return;
  }
  auto run = library_case.prepare(*connection, path, prompts);
  if (!run) {
    state.SkipWithError(display_text(run.error()).c_str());
    return;
  }
  std::size_t json_bytes = 0;
  for (auto _ : state) {
    auto done = (*run)();
    if (!done) {
      state.SkipWithError(display_text(done.error()).c_str());
      break;
    }
    json_bytes = *done;
    benchmark::DoNotOptimize(json_bytes);
  }
  if (json_bytes > 0) state.counters["json_bytes"] = static_cast<double>(json_bytes);
}

}  // namespace
}  // namespace qs

int main(int argc, char** argv) {
  qs::keep_freed_memory_for_reuse();  // as the program does at its start
  for (const qs::LibraryCase& library_case : qs::library_cases()) {
    // Wall time throughout: the shell's work happens in a child process.
    benchmark::RegisterBenchmark(library_case.name.data(), qs::run_case, library_case)
        ->Arg(1000)
        ->Arg(10000)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
