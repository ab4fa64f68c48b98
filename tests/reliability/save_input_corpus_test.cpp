// The save reader fed malformed input: mutations of valid save objects, in the process and
// through the program. Nothing may crash or trip the sanitizers, and a refused save leaves the
// library exactly as it was.
#include "cli/end_to_end/program_run.h"
#include "cli/save_args.h"
#include "library/library_file.h"
#include "test_support/file_bytes.h"
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace qs {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// Each of these runs starts the program, which costs far more than a call in the process, and
// AddressSanitizer slows it further.
constexpr int kProgramRuns = 150;
#else
constexpr int kProgramRuns = 300;
#endif
// This count and kProgramRuns must stay above the 32 entries of kTroublesome, which corpus() adds
// without looking at the count.
constexpr int kReaderRuns = 30'000;

// Between them the seeds hold a save as an object with named keys, one with an id whose blocks are
// arrays without keys, and one that is an array as a whole.
const std::vector<std::string> kSeeds = {
    R"({"bank": "Personal", "name": "Greeting", "text": "Hello {{who}}", "type": "", "flagged": true,
        "tags": ["a", "b"], "blocks": [{"key": "who", "mode": "fixed", "options": [{"text": "world"}]}]})",
    R"({"id": 1, "blocks": [[null, "tone", "many", false, [[null, "n", "calm", false], {"text": "brief"}]]]})",
    R"([null, "Personal", "", "x\n\"y\" \u00e9 \ud83d\ude00", false, null, [], []])",
};

// Pieces that readers get wrong: deep nesting, numbers at and past the edges, broken escapes and
// bytes, repeated keys, values of the wrong kind.
// GCC 12 at -O3 reports a false overlap in `"literal" + std::string` (its bug 105651).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
const std::vector<std::string> kTroublesome = {
    std::string(5000, '['),
    std::string(5000, '{'),
    "9223372036854775807",
    "9223372036854775808",
    "-9223372036854775809",
    "1e999999",
    "-0",
    "0.5",
    "1E2",
    "\"\\ud800\"",
    "\"\\udc00\\ud800\"",
    "\"\\u00\"",
    "\"\\x\"",
    "\"\xff\xfe\"",
    "\"\xc0\xaf\"",
    "\"\xed\xa0\x80\"",
    std::string("\"\0\"", 3),
    "\"\x01\"",
    "{\"id\":1,\"id\":2}",
    "{\"blocks\":[{\"key\":\"k\",\"key\":\"k\"}]}",
    "null",
    "true",
    "[]",
    "{}",
    "\"" + std::string(100000, 'x') + "\"",
    ",",
    ":",
    "\"",
    "\\",
    "}",
    "]",
    "{\"mode\":\"ONE\"}",
};
#pragma GCC diagnostic pop

// Makes one to three random edits on its own copy of the text. The generator is passed by
// reference, so each call carries on the sequence and a fixed seed gives the same corpus again
// with the same standard library.
std::string mutate(std::string text, std::mt19937& random) {
  const auto below = [&](std::size_t bound) {
    // Gives 0 to bound - 1. The bound must not be 0, since the subtraction would wrap to the
    // largest size_t.
    return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random);
  };
  for (int edits = 1 + static_cast<int>(below(3)); edits > 0; --edits) {
    // The position may be one past the last byte: for "{}" it is 0, 1 or 2. Inserts can use that
    // place, while overwriting and erasing have to check for it.
    const std::size_t at = text.empty() ? 0 : below(text.size() + 1);
    switch (below(5)) {
      case 0: text.resize(at); break;
      case 1:
        if (at < text.size()) text[at] = static_cast<char>(below(256));
        break;
      case 2: text.insert(at, 1, static_cast<char>(below(256))); break;
      case 3:
        // Up to eight bytes are asked for; erase stops at the end of the text by itself.
        if (at < text.size()) text.erase(at, 1 + below(8));
        break;
      default: text.insert(at, kTroublesome[below(kTroublesome.size())]); break;
    }
  }
  return text;
}

// The troublesome pieces come first, each as a whole input without edits, and mutated seeds fill
// the rest.
std::vector<std::string> corpus(int count, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::string> inputs;
  for (const std::string& piece : kTroublesome) inputs.push_back(piece);
  // The size so far also picks the seed: with 32 pieces in place, 32 % 3 = 2 takes the third seed,
  // then 33 % 3 = 0 the first, and so on in turn.
  while (static_cast<int>(inputs.size()) < count)
    inputs.push_back(mutate(kSeeds[inputs.size() % kSeeds.size()], random));
  return inputs;
}

TEST(SaveInputCorpus, TheReaderAnswersEveryInput) {
  int refused = 0;
  for (const std::string& input : corpus(kReaderRuns, 1803)) {
    const auto read = read_save_args(input);
    // An accepted input is no failure, as an edit can leave a valid save. A refused one has to say
    // where in the text it went wrong.
    if (!read) {
      ++refused;
      EXPECT_NE(read.error().find(" at line "), std::string::npos) << read.error();
    }
  }
  std::printf("save reader: tried %d, held %d (refused %d)\n", kReaderRuns, kReaderRuns, refused);
}

TEST(SaveInputCorpus, TheProgramRefusesMalformedInputAndLeavesTheLibrary) {
  const TempDir dir;
  const std::string library = dir.file("library.sqlite3");
  ASSERT_TRUE(open_library(library));
  // The bytes that a refused save must leave in place.
  std::string bytes = read_file_bytes(library).value();
  int held = 0;
  int saved = 0;
  for (const std::string& input : corpus(kProgramRuns, 1804)) {
    const ProgramRun run = run_cli_on(library, {"save", "-"}, input);
    const bool one_error_line = run.err.starts_with("error: ") && run.err.ends_with("\n");
    if (run.exit_code == 0) {
      ++saved;  // a mutation that still makes a valid prompt
      // A save that succeeded has changed the file, so later refusals are compared with its new
      // bytes.
      bytes = read_file_bytes(library).value();
      ++held;
    } else if (run.exit_code == 1 && run.out.empty() && one_error_line &&
               run.err.find("Sanitizer") == std::string::npos && read_file_bytes(library) == bytes) {
      ++held;
    } else {
      // The cut keeps the report readable, since one input alone can be over 100,000 bytes long.
      ADD_FAILURE() << "exit " << run.exit_code << ", " << run.err.substr(0, 300);
    }
  }
  std::printf("save program: tried %d, held %d (saved %d)\n", kProgramRuns, held, saved);
  EXPECT_EQ(held, kProgramRuns);
}

}  // namespace
}  // namespace qs
