// Whole answers: a fresh library, a saved prompt read back, the output's one line and escaping.
#include "cli_fixture.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

// Compares the whole line, so a new key, another order of keys or a changed built-in type shows up
// here.
TEST(CliAnswers, OverviewOfAFreshLibrary) {
  const CliLibrary library;
  const ProgramRun run = library.run({"overview"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, R"({"banks":[{"id":1,"name":"Personal","promptCount":0}],"sharedBlocks":[],"tags":[],)"
                     R"("types":[{"icon":"code-2","id":1,"name":"Code"},{"icon":"video","id":2,"name":"Video"},)"
                     R"({"icon":"image","id":3,"name":"Image"}]})"
                     "\n");
}

TEST(CliAnswers, SaveAnswersThePromptAsGetReadsItBack) {
  const CliLibrary library;
  const ProgramRun saved =
      library.run({"save", "-"},
                  R"({"bank": "personal", "name": "  Tone check ", "text": "Write {{tone}}\n\n{{extras}}\n",
          "type": " image ", "tags": ["zeta", "Beta", "beta", "alpha"],
          "blocks": [{"key": "tone", "mode": "one", "options": [{"name": "W", "text": "warmly"}]},
                     {"key": "extras", "mode": "many", "options": [{"text": "a"}, {"text": "b", "flagged": true}]}]})");
  ASSERT_EQ(saved.exit_code, 0) << saved.err;
  // Names and types are trimmed, and "beta" is dropped as a repeat of "Beta". Tags and blocks come
  // back in the order of their names and keys, while ids follow the input: "tone" was sent first
  // and has block id 1, but "extras" is listed first. With nothing chosen, "Write {{tone}}" loses
  // its trailing space and the line that held only {{extras}} disappears. A flagged option is not
  // a chosen one.
  EXPECT_EQ(
      without_times(saved.out),
      R"({"bank":"Personal","blocks":[)"
      R"({"id":2,"key":"extras","mode":"many","options":[{"flagged":false,"id":2,"name":"","text":"a"},)"
      R"({"flagged":true,"id":3,"name":"","text":"b"}],"shared":false},)"
      R"({"id":1,"key":"tone","mode":"one","options":[{"flagged":false,"id":1,"name":"W","text":"warmly"}],"shared":false}],)"
      R"("chosenOptionIds":[],"composed":"Write\n\n","copyCount":0,"createdAt":"T","flagged":false,"id":1,)"
      R"("name":"Tone check","sharedBlocksUsed":[],"tags":["alpha","Beta","zeta"],)"
      R"("text":"Write {{tone}}\n\n{{extras}}\n","type":"Image","updatedAt":"T"})"
      "\n");
  const ProgramRun got = library.run({"get", "1"});
  EXPECT_EQ(got.exit_code, 0);
  // The stored times are compared too, so reading a prompt must not touch them.
  EXPECT_EQ(got.out, saved.out);
}

TEST(CliAnswers, SaveKeepsWhatIsLeftOutAndNullAndChangesWhatIsGiven) {
  const CliLibrary library;
  library.ok({"bank-create", "7"});  // a bank named by a number that is no bank's id
  // No bank has the id 7, so "7" is looked up as a name and finds the bank with id 2.
  const nlohmann::json first = library.ok(
      {"save", R"({"bank": "7", "name": " Padded ", "text": "  Body\n", "type": "Video", "tags": ["b", "a"]})"});
  EXPECT_EQ(first["bank"], "7");
  EXPECT_EQ(first["name"], "Padded");  // the store trims names
  EXPECT_EQ(first["text"], "  Body\n");
  // A null counts as a field left out, so type and tags keep their values.
  const nlohmann::json kept = library.ok({"save", R"({"id": 1, "type": null, "tags": null, "blocks": null})"});
  EXPECT_EQ(kept["type"], "Video");
  EXPECT_EQ(kept["tags"], (nlohmann::json{"a", "b"}));
  // To clear a field, a value has to be given: blank text for the type, an empty array for the
  // tags.
  const nlohmann::json cleared = library.ok({"save", R"({"id": 1, "type": "  ", "tags": []})"});
  EXPECT_EQ(cleared["type"], nullptr);
  EXPECT_EQ(cleared["tags"], nlohmann::json::array());
  EXPECT_EQ(cleared["text"], "  Body\n");
  // The tags went with the last prompt that carried them.
  EXPECT_EQ(library.ok({"overview"})["tags"], nlohmann::json::array());
}

TEST(CliAnswers, OneLineWithKeysInByteOrderAndOnlyTheNeededEscapes) {
  const CliLibrary library;
  // U+0001, U+001F, quote, backslash, slash, tab, line feed, e acute, U+007F and a CJK character.
  const nlohmann::json saved =
      library.ok({"save", R"({"bank": "1", "text": "a\u0001b\u001f\"\\/\t\n\u00e9\u007f\u65e5", "name": "_Z a"})"});
  ASSERT_TRUE(saved.is_object());
  const ProgramRun got = library.run({"get", "1"});
  // Control characters below U+0020 are escaped, while the slash, U+007F and all text beyond ASCII
  // are written as plain UTF-8. The middle piece is an ordinary literal because a raw one would
  // not turn \xC3 into a byte.
  EXPECT_NE(got.out.find(R"("text":"a\u0001b\u001f\"\\/\t\n)"
                         "\xC3\xA9\x7F\xE6\x97\xA5"
                         R"(")"),
            std::string::npos)
      << got.out;
  EXPECT_EQ(got.out.find('\n'), got.out.size() - 1);
  // Byte order: "_Z a" is a name; upper-case keys would sort before lower-case ones.
  std::vector<std::string> keys;
  for (const auto& [key, value] : saved.items()) keys.push_back(key);
  EXPECT_TRUE(std::ranges::is_sorted(keys));
}

TEST(CliAnswers, AClosedOutputEndsWithStatusOne) {
  const CliLibrary library;
  // Writing to a pipe without a reader raises SIGPIPE, which by default ends a process silently.
  // Status 1 and a message show that the program gets the error instead.
  const ProgramRun closed_pipe =
      run_program(program_path(), {"cli", "--library", library.path(), "overview"}, "", Output::ClosedPipe);
  EXPECT_EQ(closed_pipe.exit_code, 1);
  EXPECT_EQ(closed_pipe.err, "error: Could not write the answer: Broken pipe (os error 32)\n");
  // The shell closes descriptor 1 and then becomes the program. POSIX gives the lowest free
  // descriptor to the next file opened, so this is the start at which an answer could end up in
  // another file. Both paths are passed as arguments, which spares quoting them in the script.
  const ProgramRun no_output = run_program(
      "/bin/sh", {"-c", "exec 1>&-; exec \"$0\" cli --library \"$1\" overview", program_path(), library.path()}, "");
  EXPECT_EQ(no_output.exit_code, 1);
  EXPECT_EQ(no_output.err, "error: Could not write the answer: Bad file descriptor (os error 9)\n");
}

// An agent that runs a change again when it gets no answer must learn that the change is stored.
TEST(CliAnswers, AChangeWhoseAnswerCannotBeWrittenSaysThatItWasSaved) {
  const CliLibrary library;
  const auto on_full_disk = [&](std::vector<std::string> args) {
    // /dev/full can be opened, but each write to it fails for lack of space. After "-c" and the
    // script, the program path becomes $0 and the rest becomes "$@", so the arguments reach the
    // program unchanged.
    args.insert(args.begin(),
                {"-c", "exec >/dev/full; exec \"$0\" \"$@\"", program_path(), "cli", "--library", library.path()});
    return run_program("/bin/sh", args, "");
  };
  const ProgramRun saved = on_full_disk({"save", R"({"bank": "Personal", "name": "Once", "text": "Text"})"});
  EXPECT_EQ(saved.exit_code, 1);
  EXPECT_EQ(saved.err,
            "error: The change was saved, but its answer could not be written: No space left on device (os error "
            "28)\n");
  const ProgramRun created = on_full_disk({"bank-create", "Work"});
  EXPECT_EQ(created.err,
            "error: The change was saved, but its answer could not be written: No space left on device (os error "
            "28)\n");
  const ProgramRun read = on_full_disk({"overview"});
  // A command that only reads has stored nothing, so its message does not speak of a saved change.
  EXPECT_EQ(read.err, "error: Could not write the answer: No space left on device (os error 28)\n");
  const nlohmann::json list = library.ok({"list"});
  // One prompt and two banks show that both changes were stored, each of them once.
  ASSERT_EQ(list["prompts"].size(), 1u) << list;
  EXPECT_EQ(library.ok({"get", "1"})["name"], "Once");
  EXPECT_EQ(library.ok({"overview"})["banks"].size(), 2u);
}

// Any other start is the desktop's, tested with the desktop.
TEST(ProgramStart, CliAloneRunsTheCommandLineWithNoArguments) {
  // The missing library is reported before the command is looked at, so a start with no command
  // and one with "list" give the same error.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"cli"}, std::vector<std::string>{"cli", "list"}}) {
    const ProgramRun run = run_program(program_path(), args, "");
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with("error: --library PATH is required.\nusage: ")) << run.err;
  }
}

}  // namespace
}  // namespace qs
