/*
 * Loads a small module, linked into the test program as bytes, and looks up a function in it, by
 * way of a memory file or of the runtime folder. The death tests call load_without_memory_files in
 * a child process, so that the refusal and the changed environment end with that child. Its exit
 * code carries the outcome: 42 is the module's answer, 1 a failed load with the reason on standard
 * error, 2 a refusal that could not be set up, and 3 a module file in the wrong place or left
 * behind.
 */
#include "platform/module_image.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "test_support/refuse_memory_files.h"
#include "test_support/temp_dir.h"

extern "C" const unsigned char qs_answer_module[];
extern "C" const std::size_t qs_answer_module_size;

namespace qs {
namespace {

using testing::HasSubstr;

const std::span<const unsigned char> kImage{qs_answer_module, qs_answer_module_size};

// Whether a mapping of this process names `text`: where the loaded module's bytes came from.
bool mapped_from(const std::string& text) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

// Loads the answer module, in a process of its own where memory files are refused, with
// $XDG_RUNTIME_DIR set to `runtime`. Exits with the module's answer; prints the error and exits
// with 1 when loading fails.
[[noreturn]] void load_without_memory_files(const std::string& runtime) {
  if (!refuse_memory_files()) std::exit(2);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  auto answer = load_module_symbol("qs-answer", kImage, "qs_answer");
  if (!answer) {
    std::fprintf(stderr, "%s\n", answer.error().c_str());
    std::exit(1);
  }
  // Both must hold once the module is loaded: a mapping names a file below the runtime folder, yet
  // the folder is empty again. A mapping outlives the removal of its file, and its path stays
  // listed in the maps.
  if (!mapped_from(runtime + "/") || !std::filesystem::is_empty(runtime)) std::exit(3);
  std::exit(reinterpret_cast<int (*)()>(*answer)());
}

TEST(ModuleImage, LoadsFromAMemoryFile) {
  auto answer = load_module_symbol("qs-answer", kImage, "qs_answer");
  ASSERT_TRUE(answer.has_value()) << answer.error();
  EXPECT_EQ(reinterpret_cast<int (*)()>(*answer)(), 42);
  // Linux lists the mapping of a memory file under "/memfd:" and the name it was created with.
  EXPECT_TRUE(mapped_from("/memfd:qs-answer"));
}

TEST(ModuleImage, AMissingSymbolIsNamed) {
  auto missing = load_module_symbol("qs-answer", kImage, "qs_no_such_symbol");
  ASSERT_FALSE(missing.has_value());
  EXPECT_THAT(missing.error(), HasSubstr("undefined symbol: qs_no_such_symbol"));
}

TEST(ModuleImage, BytesThatAreNoModuleFailInBothPlaces) {
  // Ten bytes are fewer than an ELF header has, which is why the loader reports "file too short"
  // and not a wrong header.
  const unsigned char garbage[] = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'E', 'L', 'F'};
  auto loaded = load_module_symbol("qs-garbage", garbage, "qs_answer");
  ASSERT_FALSE(loaded.has_value());
  EXPECT_THAT(loaded.error(), testing::MatchesRegex("in memory: /proc/self/fd/[0-9]+: file too short; "
                                                    "in /.*: /proc/self/fd/[0-9]+: file too short"));
}

TEST(ModuleImageDeathTest, LoadsFromTheRuntimeFolderWhereMemoryFilesAreRefused) {
  TempDir runtime;
  EXPECT_EXIT(load_without_memory_files(runtime.path().string()), testing::ExitedWithCode(42), "");
}

TEST(ModuleImageDeathTest, FailsWithBothReasonsWhenTheRuntimeFolderServesNeither) {
  TempDir temp;
  // Only the name is made up and no folder is created, so the second attempt ends with ENOENT,
  // code 2, after the first has ended with EPERM, code 1.
  const std::string missing = temp.file("missing");
  EXPECT_EXIT(load_without_memory_files(missing), testing::ExitedWithCode(1),
              "^in memory: Operation not permitted \\(os error 1\\); in " + missing +
                  ": No such file or directory \\(os error 2\\)\n$");
}

}  // namespace
}  // namespace qs
