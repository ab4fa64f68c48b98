// The store's costs on generated libraries of 1,000 and 10,000 prompts: reading and writing the
// snapshot (beside the sqlite3 shell dumping the same tables as JSON), one change, a draft.
#include "library_generator.h"

#include "library/apply_change.h"
#include "library/compose_draft.h"
#include "library/json_output.h"
#include "library/library_file.h"
#include "library/snapshot_read.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace qs {
namespace {

// The generated libraries live in one fresh folder for the whole run.
class Libraries {
 public:
  Libraries() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qs-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    folder_ = pattern;
  }
  ~Libraries() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // The path of the library with that many prompts, generated on first use.
  const std::string& path(std::int64_t prompts) {
    auto [entry, added] = paths_.try_emplace(prompts, (folder_ / ("library-" + std::to_string(prompts) + ".sqlite3")).string());
    if (added) {
      if (auto done = generate_library(entry->second, prompts); !done) {
        std::fprintf(stderr, "generating %lld prompts: %s\n", static_cast<long long>(prompts),
                     display_text(done.error()).c_str());
        std::abort();
      }
    }
    return entry->second;
  }

 private:
  std::filesystem::path folder_;
  std::map<std::int64_t, std::string> paths_;
};

Libraries& libraries() {
  static Libraries instance;
  return instance;
}

Connection open(benchmark::State& state) {
  auto connection = open_library(libraries().path(state.range(0)));
  if (!connection) {
    state.SkipWithError(display_text(connection.error()).c_str());
    return {};
  }
  return std::move(*connection);
}

void ReadLibrary(benchmark::State& state) {
  Connection connection = open(state);
  for (auto _ : state) {
    auto snapshot = read_library_in_transaction(connection);
    if (!snapshot) {
      state.SkipWithError(display_text(snapshot.error()).c_str());
      break;
    }
    benchmark::DoNotOptimize(snapshot->prompts.data());
  }
}

void WriteLibraryJson(benchmark::State& state) {
  Connection connection = open(state);
  auto snapshot = read_library_in_transaction(connection);
  if (!snapshot) {
    state.SkipWithError(display_text(snapshot.error()).c_str());
    return;
  }
  for (auto _ : state) {
    const std::string json = write_library_json(*snapshot);
    benchmark::DoNotOptimize(json.data());
  }
}

// What the desktop does for the page's load: the snapshot read and written as its answer.
void ReadAndWriteLibrary(benchmark::State& state) {
  Connection connection = open(state);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto snapshot = read_library_in_transaction(connection);
    if (!snapshot) {
      state.SkipWithError(display_text(snapshot.error()).c_str());
      break;
    }
    const std::string json = write_library_json(*snapshot);
    bytes = json.size();
    benchmark::DoNotOptimize(json.data());
  }
  state.counters["json_bytes"] = static_cast<double>(bytes);
}

// What the sqlite3 shell takes to write the tables that the snapshot reads as JSON.
void SqliteShellJsonDump(benchmark::State& state) {
  const std::string& path = libraries().path(state.range(0));
  const std::string command =
      "sqlite3 -json '" + path +
      "' 'SELECT * FROM preferences; SELECT * FROM collapsed_groups; SELECT * FROM expanded_prompts;"
      " SELECT * FROM banks; SELECT * FROM tags; SELECT * FROM prompt_types; SELECT * FROM preference_prompt_types;"
      " SELECT * FROM prompts; SELECT * FROM blocks; SELECT * FROM block_options; SELECT * FROM block_choices;"
      " SELECT * FROM prompt_tags;' > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("the sqlite3 shell failed");
      break;
    }
  }
}

// Copying a prompt: the write transaction with its arm, the fresh snapshot and the commit. The
// answer's JSON costs what WriteLibraryJson measures.
void ApplyRecordCopy(benchmark::State& state) {
  Connection connection = open(state);
  std::int64_t prompt_id = 1;
  for (auto _ : state) {
    auto result = apply_change(connection, change::RecordCopy{prompt_id}, true);
    if (!result) {
      state.SkipWithError(display_text(result.error()).c_str());
      break;
    }
    benchmark::DoNotOptimize(result->library.prompts.data());
    prompt_id = prompt_id % state.range(0) + 1;
  }
}

// The editor's preview: a draft with two blocks of its own and markers of shared blocks.
void ComposeDraft(benchmark::State& state) {
  Connection connection = open(state);
  const std::string text =
      "Write a {{tone}} note for the {{persona}} reader.\n\n{{style}}\n\nKeep it {{length}} and {{draft}}.\n";
  const std::vector<Block> blocks{
      {std::nullopt, "tone", BlockMode::One, false, {{11, "", "warm", false}, {12, "", "formal", false}}},
      {std::nullopt, "draft", BlockMode::Many, false, {{13, "", "short", false}, {14, "", "plain", false}}}};
  const std::vector<std::int64_t> chosen{11, 13, 14, 1, 2};
  for (auto _ : state) {
    auto composed = compose_draft_text(connection, text, blocks, chosen);
    if (!composed) {
      state.SkipWithError(display_text(composed.error()).c_str());
      break;
    }
    benchmark::DoNotOptimize(composed->data());
  }
}

// Wall time throughout: the shell's work happens in a child process.
void library_sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(ReadLibrary)->Apply(library_sizes);
BENCHMARK(WriteLibraryJson)->Apply(library_sizes);
BENCHMARK(ReadAndWriteLibrary)->Apply(library_sizes);
BENCHMARK(SqliteShellJsonDump)->Apply(library_sizes);
BENCHMARK(ApplyRecordCopy)->Apply(library_sizes);
BENCHMARK(ComposeDraft)->Apply(library_sizes);

}  // namespace
}  // namespace qs

BENCHMARK_MAIN();
