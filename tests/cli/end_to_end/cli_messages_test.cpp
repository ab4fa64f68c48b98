// Every message of the command line, with where the usage text follows it, run on a copy of one
// prepared library; a failure must leave the file exactly as it was.
#include "cli_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qs {
namespace {

// Written out in full and not taken from usage_text(), so that a change of the text has to be made
// here as well. It ends without a line feed; the expected messages add it.
const std::string kUsage =
    "usage: <app> cli --library PATH <command> [options]\n"
    "\n"
    "  overview                                  banks, prompt types and tags\n"
    "  list [--bank B] [--type T] [--search S] [--flagged]\n"
    "                                            prompts without their full text\n"
    "  get ID                                    one prompt in full\n"
    "  save JSON|-                               create a prompt, or update the prompt with \"id\"\n"
    "  delete-prompt ID --yes\n"
    "  bank-create NAME | bank-rename ID NAME | bank-delete ID --yes\n"
    "  tag-rename ID NAME | tag-delete ID --yes\n"
    "  type-create NAME ICON | type-update ID NAME ICON\n"
    "\n"
    "B and T are an id or a name. Deleting needs --yes. `-` reads the value from stdin.";

// One run and all that it must show. Both outputs are compared whole, and the placeholders are
// replaced in them as well, so a message can name the path of the copy.
struct CliCase {
  std::vector<std::string> args;  // after the program; "{lib}" and "{dir}" stand for the copy and its folder
  // What the run gets on standard input. Only the commands given "-" have a use for it.
  std::string input;
  // Any value but 0 also makes the test compare the library file with the prepared one.
  int exit_code;
  std::string out;
  std::string err;
};

// Test names show bytes outside ASCII as \xNN.
void PrintTo(const CliCase& c, std::ostream* os) {
  // GoogleTest finds this function by argument-dependent lookup, so it has to stay in the
  // namespace of CliCase. Otherwise the cases would be printed as raw bytes of the struct.
  static constexpr char kHex[] = "0123456789abcdef";
  for (const std::string& arg : c.args) {
    *os << "[";
    // Where plain char is signed, E9 would be negative, count as ASCII and be printed as it is. As
    // an unsigned byte it is 233: its upper half 14 gives "e" and its lower half 9 gives "9", so
    // the name shows \xe9.
    for (unsigned char byte : arg) {
      if (byte < 0x80) {
        *os << static_cast<char>(byte);
      } else {
        *os << "\\x" << kHex[byte >> 4] << kHex[byte & 15];
      }
    }
    *os << "] ";
  }
}

std::string substitute(std::string text, const CliLibrary& library) {
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"{lib}", library.path()},
                                 std::pair<std::string, std::string>{"{dir}", library.dir().path().string()}}) {
    // The search goes on behind the inserted path, so a path that held the placeholder itself
    // could not make the loop run for ever.
    for (auto pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size())) {
      text.replace(pos, from.size(), to);
    }
  }
  return text;
}

// Banks Personal (1) and Work (2); prompt 1 "Greeting" in Work, flagged, type Code, tags beta (1)
// and Alpha (2), an own fixed block "who" (composed "Hello world"); prompt 2 without a name in Personal.
class CliMessages : public testing::TestWithParam<CliCase> {
 public:
  // GoogleTest runs this once for each of the four instantiated suites, not for each case. The
  // cases then copy the finished file, which is much cheaper than three program runs each.
  static void SetUpTestSuite() {
    prepared_ = std::make_unique<CliLibrary>();
    // The order of these three commands fixes the ids that the cases rely on: the bank Work gets
    // 2, the prompts get 1 and 2, and "beta" gets tag id 1 because it is sent before "Alpha".
    prepared_->ok({"bank-create", "Work"});
    prepared_->ok({"save", R"({"bank": "Work", "name": "Greeting", "text": "Hello {{who}}", "type": "Code",
        "flagged": true, "tags": ["beta", "Alpha"],
        "blocks": [{"key": "who", "mode": "fixed", "options": [{"text": "world"}]}]})"});
    // The first line of this text is blank and the second has spaces around it. The label "Draft
    // email" is that second line, trimmed, and the searches below depend on the spaces that remain
    // in the stored text.
    prepared_->ok({"save", "-"}, "{\"bank\": \"Personal\", \"text\": \"\\n  Draft email  \\nBody\"}");
  }
  static void TearDownTestSuite() { prepared_.reset(); }

 protected:
  // Static because GoogleTest makes a new fixture object for each case. The tests must only read
  // its bytes, or one case would change what the next one starts from.
  static std::unique_ptr<CliLibrary> prepared_;
};

std::unique_ptr<CliLibrary> CliMessages::prepared_;

TEST_P(CliMessages, AnswersAndLeavesAFailedRunsLibraryUnchanged) {
  const CliCase& c = GetParam();
  // A copy for each case, so a command that succeeds, such as deleting prompt 2, leaves nothing
  // behind for the others.
  const CliLibrary library(prepared_->bytes());
  std::vector<std::string> args;
  for (const std::string& arg : c.args) args.push_back(substitute(arg, library));
  // The cases carry "cli" and "--library" themselves, since some of them leave the library out,
  // give it twice or name another path.
  const ProgramRun run = run_program(program_path(), args, c.input);
  EXPECT_EQ(run.exit_code, c.exit_code);
  EXPECT_EQ(run.out, substitute(c.out, library));
  EXPECT_EQ(run.err, substitute(c.err, library));
  // Comparing bytes is stricter than comparing answers: it also notices a file that was written
  // and then put back to the same content in another layout.
  if (c.exit_code != 0) {
    EXPECT_EQ(library.bytes(), prepared_->bytes());
  }
}

// "Alpha" stands before "beta" although its id is higher, so the tags are listed by name. The line
// feed at the end belongs to this constant, unlike the two rows below, which are parts of a longer
// line.
const std::string kOverview =
    R"({"banks":[{"id":1,"name":"Personal","promptCount":1},{"id":2,"name":"Work","promptCount":1}],)"
    R"("sharedBlocks":[],"tags":[{"id":2,"name":"Alpha","promptCount":1},{"id":1,"name":"beta","promptCount":1}],)"
    R"("types":[{"icon":"code-2","id":1,"name":"Code"},{"icon":"video","id":2,"name":"Video"},)"
    R"({"icon":"image","id":3,"name":"Image"}]})"
    "\n";
// In a list, "blocks" is the number of the prompt's own blocks, and the text itself is left out.
const std::string kRow1 =
    R"({"bank":"Work","blocks":1,"copyCount":0,"flagged":true,"id":1,"label":"Greeting","tags":["Alpha","beta"],"type":"Code"})";
// Without a name the label is taken from the text, and a prompt without a type has null there, not
// an empty string.
const std::string kRow2 =
    R"({"bank":"Personal","blocks":0,"copyCount":0,"flagged":false,"id":2,"label":"Draft email","tags":[],"type":null})";

// Builds a case that ends with status 1, nothing on standard output and one error. For example,
// "get" with "1a" becomes the arguments cli, --library, {lib}, get, 1a, and the expected error
// gets "error: " in front and a line feed behind.
CliCase fails(std::vector<std::string> command, std::string message, std::string input = "") {
  command.insert(command.begin(), {"cli", "--library", "{lib}"});
  return CliCase{std::move(command), std::move(input), 1, "", "error: " + message + "\n"};
}

// The counterpart for a run that succeeds: no input, nothing on the error output, and the line
// feed added here, so `line` must come without one.
CliCase answers(std::vector<std::string> command, std::string line) {
  command.insert(command.begin(), {"cli", "--library", "{lib}"});
  return CliCase{std::move(command), "", 0, line + "\n", ""};
}

// How a start is judged before any command does its work. Without a command the usage text itself
// is the error. An empty path counts as given, so it leads to "no library" and not to "required".
// A path that goes through the library file as if it were a folder is also reported as no library.
// The last case shows that "overview" ignores a flag and a positional it has no use for; the line
// feed of kOverview is cut off because answers() adds it.
INSTANTIATE_TEST_SUITE_P(
    Invocation, CliMessages,
    testing::Values(
        CliCase{{"cli"}, "", 1, "", "error: --library PATH is required.\n" + kUsage + "\n"},
        CliCase{{"cli", "overview"}, "", 1, "", "error: --library PATH is required.\n" + kUsage + "\n"},
        fails({}, kUsage), fails({"list", "--bank"}, "--bank needs a value."),
        fails({"list", "--bank=Work"}, "Unknown option --bank=Work.\n" + kUsage),
        fails({"overview", "--"}, "Unknown option --.\n" + kUsage),
        fails({"Overview"}, "Unknown command Overview.\n" + kUsage),
        fails({"bank-create", "caf\xE9"}, "Argument \"caf\xEF\xBF\xBD\" is not valid UTF-8."),
        CliCase{{"cli", "--library", "{dir}/missing.sqlite3", "overview"},
                "",
                1,
                "",
                "error: There is no library at {dir}/missing.sqlite3.\n"},
        CliCase{
            {"cli", "--library", "{dir}", "overview"}, "", 1, "", "error: {dir} is a folder, not a library file.\n"},
        CliCase{{"cli", "--library", "", "overview"}, "", 1, "", "error: There is no library at .\n"},
        // A message names a path on one line, whatever it holds.
        CliCase{{"cli", "--library", "{dir}/two\nlines\t.sqlite3", "overview"},
                "",
                1,
                "",
                "error: There is no library at {dir}/two\\nlines\\t.sqlite3.\n"},
        // A path that cannot be looked at names no library.
        CliCase{{"cli", "--library", "{lib}/library.sqlite3", "overview"},
                "",
                1,
                "",
                "error: There is no library at {lib}/library.sqlite3.\n"},
        // The last "--library" counts, and options may follow the command.
        CliCase{{"cli", "overview", "--library", "{dir}/missing", "--library", "{lib}"}, "", 0, kOverview, ""},
        answers({"overview", "--yes", "extra"}, kOverview.substr(0, kOverview.size() - 1))));

// Ids are reported as the parsed number, so "+0099" becomes 99. A name for --bank is trimmed and
// matched without regard to case, but a search keeps its spaces: "draft email  " is found because
// the stored line ends in two spaces, while "greeting " finds nothing because no space follows
// that name. "world" stands only in the block of prompt 1 and is found through its composed text.
// When bank and type are both unknown, the bank is reported, since it is looked up first.
INSTANTIATE_TEST_SUITE_P(
    Reading, CliMessages,
    testing::Values(
        fails({"get"}, "Missing a prompt id.\n" + kUsage), fails({"get", "1a"}, "\"1a\" is not a prompt id."),
        fails({"get", ""}, "\"\" is not a prompt id."), fails({"get", "+"}, "\"+\" is not a prompt id."),
        fails({"get", " 1"}, "\" 1\" is not a prompt id."),
        fails({"get", "9223372036854775808"}, "\"9223372036854775808\" is not a prompt id."),
        fails({"get", "-5"}, "There is no prompt -5."), fails({"get", "+0099"}, "There is no prompt 99."),
        answers({"list"}, "{\"prompts\":[" + kRow2 + "," + kRow1 + "]}"),
        answers({"list", "--bank", " work "}, "{\"prompts\":[" + kRow1 + "]}"),
        answers({"list", "--bank", "1"}, "{\"prompts\":[" + kRow2 + "]}"),
        answers({"list", "--type", "code"}, "{\"prompts\":[" + kRow1 + "]}"),
        answers({"list", "--type", "Video"}, "{\"prompts\":[]}"),
        answers({"list", "--flagged"}, "{\"prompts\":[" + kRow1 + "]}"),
        answers({"list", "--search", "ALPHA"}, "{\"prompts\":[" + kRow1 + "]}"),
        answers({"list", "--search", "world"}, "{\"prompts\":[" + kRow1 + "]}"),  // the composed text
        answers({"list", "--search", "draft email  "}, "{\"prompts\":[" + kRow2 + "]}"),
        answers({"list", "--search", " draft"}, "{\"prompts\":[" + kRow2 + "]}"),
        answers({"list", "--search", "greeting "}, "{\"prompts\":[]}"),
        answers({"list", "--search", ""}, "{\"prompts\":[" + kRow2 + "," + kRow1 + "]}"),
        // A value option takes the next argument whatever it is: this searches for "--yes".
        answers({"list", "--search", "--yes"}, "{\"prompts\":[]}"),
        fails({"list", "--bank", "  Home "}, "There is no bank \"Home\". Run `overview` to see what exists."),
        fails({"list", "--type", "nope"}, "There is no prompt type \"nope\". Run `overview` to see what exists."),
        fails({"list", "--type", "nope", "--bank", "nope"},
              "There is no bank \"nope\". Run `overview` to see what exists.")));

// A deletion checks for --yes before it reads the id, so a bare "delete-prompt" is refused and the
// missing id is only named once --yes is there. Renaming checks its arguments from left to right:
// "bank-rename x" complains about the id although the name is missing too. Icon names are compared
// exactly, so "Chef-hat" is not "chef-hat". A bank name that is taken gives SQLite's own message,
// while tags and types have messages of their own.
INSTANTIATE_TEST_SUITE_P(
    Changing, CliMessages,
    testing::Values(
        fails({"delete-prompt", "1"},
              "Refusing to delete a prompt without --yes. Ask the owner first, then repeat with --yes."),
        fails({"delete-prompt"},
              "Refusing to delete a prompt without --yes. Ask the owner first, then repeat with --yes."),
        fails({"delete-prompt", "--yes"}, "Missing a prompt id.\n" + kUsage),
        fails({"delete-prompt", "x", "--yes"}, "\"x\" is not a prompt id."),
        fails({"delete-prompt", "99", "--yes"}, "A selected prompt no longer exists. Reload the library."),
        answers({"delete-prompt", "--yes", "+2"}, "{\"deleted\":2}"),
        fails({"bank-create"}, "Missing a bank name.\n" + kUsage),
        fails({"bank-create", " WORK "}, "UNIQUE constraint failed: banks.name"),
        fails({"bank-create", "  "}, "Enter a name."), fails({"bank-rename", "2"}, "Missing a bank name.\n" + kUsage),
        fails({"bank-rename", "x"}, "\"x\" is not a bank id."),
        fails({"bank-rename", "99", "Home"}, "This item no longer exists. Reload the library."),
        fails({"bank-rename", "2", "personal"}, "UNIQUE constraint failed: banks.name"),
        fails({"bank-delete", "2"},
              "Refusing to delete a bank and all of its prompts without --yes. Ask the owner first, then repeat with "
              "--yes."),
        fails({"bank-delete"},
              "Refusing to delete a bank and all of its prompts without --yes. Ask the owner first, then repeat with "
              "--yes."),
        fails({"bank-delete", "--yes"}, "Missing a bank id.\n" + kUsage),
        fails({"bank-delete", "99", "--yes"}, "This item no longer exists. Reload the library."),
        fails({"tag-rename", "1"}, "Missing a tag name.\n" + kUsage),
        fails({"tag-rename", "one", "x"}, "\"one\" is not a tag id."),
        fails({"tag-rename", "1", "ALPHA"}, "A tag with that name already exists."),
        fails({"tag-delete", "1"},
              "Refusing to remove a tag from every prompt without --yes. Ask the owner first, then repeat with --yes."),
        fails({"tag-delete", "99", "--yes"}, "This item no longer exists. Reload the library."),
        fails({"type-create"}, "Missing a type name.\n" + kUsage),
        fails({"type-create", "Cooking"}, "Missing an icon name.\n" + kUsage),
        fails({"type-create", "Cooking", "Chef-hat"}, "Choose an icon from the prompt type picker."),
        fails({"type-create", "code", "file-text"}, "A prompt type with that name already exists."),
        fails({"type-update", "1"}, "Missing a type name.\n" + kUsage),
        fails({"type-update", "1", "Code"}, "Missing an icon name.\n" + kUsage),
        fails({"type-update", "x", "Code", "code-2"}, "\"x\" is not a type id."),
        fails({"type-update", "99", "Cooking", "code-2"}, "This item no longer exists. Reload the library.")));

// Positions count from 1 and point at the offending token: in " {}x" the "x" is column 4, and in
// {"bank": 2} the number is column 10. A repeated key is an error even when its first value is
// null. The checks also have an order: an unknown id comes before the bank, and the bank before a
// missing text. In the last case the new text drops {{who}}, which leaves the block of prompt 1
// without its marker.
INSTANTIATE_TEST_SUITE_P(
    Saving, CliMessages,
    testing::Values(
        fails({"save"}, "Missing a JSON object.\n" + kUsage),
        fails({"save", "-"}, "Invalid prompt JSON: unexpected end of input at line 1 column 1"),
        fails({"save", "-"}, "Could not read stdin: stream did not contain valid UTF-8", "{\"text\": \"\xFF\"}"),
        fails({"save", " {}x"}, "Invalid prompt JSON: trailing characters at line 1 column 4"),
        fails({"save", "{\"Bank\": \"Work\"}"},
              "Invalid prompt JSON: unknown field `Bank`, expected one of `id`, `bank`, `name`, `text`, `flagged`, "
              "`type`, `tags`, `blocks` at line 1 column 2"),
        fails({"save", "-"}, "Invalid prompt JSON: duplicate field `id` at line 3 column 3",
              "{\n  \"id\": null,\n  \"id\": 1\n}"),
        fails({"save", "{\"bank\": 2}"},
              "Invalid prompt JSON: invalid type: integer `2`, expected a string at line 1 column 10"),
        fails({"save", "{}"}, "A new prompt needs \"bank\" (a bank name or id)."),
        fails({"save", "{\"text\": \"x\"}"}, "A new prompt needs \"bank\" (a bank name or id)."),
        fails({"save", "{\"bank\": \"Work\"}"}, "A new prompt needs \"text\"."),
        fails({"save", "{\"bank\": \"Home\"}"}, "There is no bank \"Home\". Run `overview` to see what exists."),
        fails({"save", "{\"bank\": \"\", \"text\": \"x\"}"},
              "There is no bank \"\". Run `overview` to see what exists."),
        fails({"save", "{\"id\": 0, \"bank\": \"Home\"}"}, "There is no prompt 0."),
        fails({"save", "{\"id\": 1, \"type\": \" Cooking \"}"},
              "There is no prompt type \"Cooking\". Run `overview` to see what exists."),
        fails({"save", "{\"bank\": \"Work\", \"text\": \" \\n \"}"}, "Enter some prompt text before saving."),
        fails({"save", "{\"bank\": \"Work\", \"text\": \"{{x}}\"}"},
              "Every {{name}} in the prompt text needs a block."),
        fails({"save", "{\"id\": 1, \"text\": \"Hello\"}"},
              "Every block must appear as {{name}} in the prompt text.")));

// Every command that answers after a change reads its answer before the change commits: when that
// reading fails, here on a stored theme that is no theme, the change is not stored either.
TEST(CliChangeAnswer, AReadingThatFailsLeavesTheLibraryAsItWas) {
  const CliLibrary library;
  library.ok({"bank-create", "Work"});
  library.ok({"save", R"({"bank": "Work", "text": "Hello", "tags": ["beta"]})"});
  {
    // The inner scope closes this connection before the bytes are read and the program starts.
    Connection connection = open_library(library.path()).value();
    // The table has a constraint on the theme, so the check is switched off for this connection to
    // get an invalid value stored.
    ASSERT_TRUE(connection.execute("PRAGMA ignore_check_constraints=ON; UPDATE preferences SET theme='purple';"));
  }
  const std::string before = library.bytes();
  // Each of these commands would succeed on a sound library: bank 2, tag 1 and type 1 exist, and
  // the new names are free. The error can therefore only come from reading the answer.
  // "delete-prompt" is not among them; it answers with nothing but the deleted id.
  const std::vector<std::vector<std::string>> commands = {
      {"save", R"({"bank": "Work", "text": "Another"})"},
      {"bank-create", "Fresh"},
      {"bank-rename", "2", "Home"},
      {"bank-delete", "2", "--yes"},
      {"tag-rename", "1", "gamma"},
      {"tag-delete", "1", "--yes"},
      {"type-create", "Cooking", "file-text"},
      {"type-update", "1", "Coding", "code-2"},
  };
  // One library serves all the commands, because each must leave it as it was. A change that
  // slipped through would show in the comparison right after its own command.
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command.front());
    const ProgramRun run = library.run(command);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "error: The stored theme preference is invalid.\n");
    EXPECT_EQ(library.bytes(), before);
  }
}

TEST(CliLibraryPath, IsKeptAsTheBytesGiven) {
  const CliLibrary fresh;
  const TempDir dir;
  // E9 alone is not UTF-8. An ordinary argument with this byte is refused, but a path has to reach
  // the file system unchanged.
  const std::string path = dir.file("caf\xE9 library.sqlite3");
  ASSERT_TRUE(write_file_bytes(path, fresh.bytes()));
  const ProgramRun run = run_cli_on(path, {"overview"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const ProgramRun missing = run_cli_on(dir.file("n\xE9"), {"overview"});
  // The message repeats the raw byte and puts no U+FFFD in its place, so it names the very path
  // that was given.
  EXPECT_EQ(missing.err, "error: There is no library at " + dir.file("n\xE9") + ".\n");
}

// SQLite names the journal after the file: a file name of 252 bytes leaves no room for "-journal"
// within the system's 255, so the file is read, and a change is refused before anything is written.
TEST(CliLibraryPath, ANameWithNoRoomForTheJournalIsReadButNeverChanged) {
  const CliLibrary fresh;
  const TempDir dir;
  // 244 bytes and the 8 of ".sqlite3" make 252; with "-journal" the name would need 260.
  const std::string path = dir.file(std::string(244, 'n') + ".sqlite3");
  ASSERT_TRUE(write_file_bytes(path, fresh.bytes()));
  // Reading needs no journal, so the same file still answers.
  EXPECT_EQ(run_cli_on(path, {"overview"}).exit_code, 0);
  for (const std::vector<std::string>& change :
       {std::vector<std::string>{"bank-create", "Work"},
        std::vector<std::string>{"save", R"({"bank": "Personal", "text": "Hi"})"}}) {
    const ProgramRun run = run_cli_on(path, change);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err,
              "error: This library cannot be changed: its file name is too long for the journal that SQLite writes "
              "beside it. Give the file a name of at most 247 bytes.\n");
    EXPECT_EQ(read_file_bytes(path), fresh.bytes());
  }
  // 239 and 8 make 247, and with the 8 bytes of "-journal" exactly 255: the longest name that can
  // still be changed.
  const std::string shorter = dir.file(std::string(239, 'n') + ".sqlite3");
  std::filesystem::rename(path, shorter);
  const ProgramRun changed = run_cli_on(shorter, {"bank-create", "Work"});
  EXPECT_EQ(changed.exit_code, 0) << changed.err;
}

// Past the 512 bytes of SQLite's own file names, up to what the system takes.
TEST(CliLibraryPath, OpensAPathOfAnyLengthTheSystemTakes) {
  const TempDir dir;
  // One length just past SQLite's usual limit, and one close to the 4096 bytes that Linux allows
  // for a path.
  for (std::size_t length : {600, 4000}) {
    std::filesystem::path folder = dir.path() / std::to_string(length);
    // Names of 100 bytes, and a file name of 16 to 116 bytes that makes up the rest.
    for (char letter = 'a'; folder.native().size() + 101 + 17 <= length; ++letter) folder /= std::string(100, letter);
    std::filesystem::create_directories(folder);
    // The 1 taken off is the separator. With a folder of 500 bytes and a length of 600, the name
    // gets 99 bytes: 500 + 1 + 99.
    const std::string path = (folder / std::string(length - folder.native().size() - 1, 'l')).string();
    ASSERT_EQ(path.size(), length);
    ASSERT_TRUE(write_file_bytes(path, ""));  // a new library from an empty file
    const ProgramRun created = run_cli_on(path, {"bank-create", "Work"});
    EXPECT_EQ(created.exit_code, 0) << created.err;
    // A second process reads the bank back, so the change must have reached the file at this path
    // and not one at a shortened path.
    const ProgramRun overview = run_cli_on(path, {"overview"});
    EXPECT_EQ(overview.exit_code, 0) << overview.err;
    EXPECT_NE(overview.out.find("\"name\":\"Work\""), std::string::npos) << overview.out;
  }
}

// What is at the path when it is no library file is named, and left as it is.
TEST(CliLibraryPath, NamesWhatIsThereAndLeavesIt) {
  const TempDir dir;
  const std::string fifo = dir.file("fifo.sqlite3");
  // Opening a FIFO for reading normally waits for a writer, and none ever comes here. The run can
  // only end if the program looks at the kind of file before such an open.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string loop = dir.file("loop.sqlite3");
  // The link points to itself, so following it never ends and the system reports its own error,
  // which the message passes on.
  std::filesystem::create_symlink("loop.sqlite3", loop);
  const std::string dangling = dir.file("dangling.sqlite3");
  // Opening this link with leave to create would make missing.sqlite3 in the folder, which is
  // checked for at the end.
  std::filesystem::create_symlink("missing.sqlite3", dangling);
  for (const auto& [path, message] :
       {std::pair{fifo, fifo + " is not a regular file."},
        std::pair{std::string("/dev/null"), std::string("/dev/null is not a regular file.")},
        std::pair{loop, std::string("Too many levels of symbolic links (os error 40)")},
        std::pair{dangling, "There is no library at " + dangling + "."}}) {
    // A changing command is used on purpose, since it has the most reason to create or write a
    // file.
    const ProgramRun run = run_cli_on(path, {"bank-create", "Work"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "error: " + message + "\n");
  }
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_EQ(std::filesystem::read_symlink(loop), "loop.sqlite3");
  EXPECT_FALSE(std::filesystem::exists(dir.file("missing.sqlite3")));
  // Exactly the FIFO and the two links are left, so no journal or other new file has appeared
  // beside them.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3);
}

TEST(CliLibraryPath, RefusesANewerLibraryUnchanged) {
  const TempDir dir;
  const std::string path = dir.file("newer.sqlite3");
  {
    auto connection = Connection::open(path, Connection::Access::ReadWriteCreate);
    ASSERT_TRUE(connection.has_value());
    // The version number alone marks the library as newer; the table gives the file some content
    // that must survive.
    ASSERT_TRUE(connection->execute("CREATE TABLE t(x); PRAGMA user_version=99;").has_value());
  }
  // Read after the connection has closed, so the bytes are those of the finished file.
  const std::string before = read_file_bytes(path).value_or("");
  // Even a command that only reads is refused, because the program can't know how a newer version
  // lays out its tables.
  const ProgramRun run = run_cli_on(path, {"overview"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "error: This library was created by a newer app. It has not been changed.\n");
  EXPECT_EQ(read_file_bytes(path), before);
}

}  // namespace
}  // namespace qs
