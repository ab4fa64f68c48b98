// What an agent following the instruction file does: it runs the file's own command line in a
// POSIX shell, with JSON on a here-document.
#include "agent_skill/agent_skill.h"
#include "cli_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qs {
namespace {

namespace fs = std::filesystem;

// The text between `open` and the next "\n```" after it.
std::string fenced(const std::string& text, const std::string& open) {
  // An opening that is not found gives an empty text. Without a closing fence the length becomes
  // huge, and substr cuts it to the rest of the text.
  const auto start = text.find(open);
  if (start == std::string::npos) return "";
  const auto body = start + open.size();
  return text.substr(body, text.find("\n```", body) - body);
}

// Takes the command line out of the rendered instruction file instead of building it, so a quoting
// mistake in that file makes the tests fail. Each test has a folder and a library of its own.
class AgentScenario : public testing::Test {
 protected:
  void SetUp() override {
    // Every character that a POSIX shell treats specially inside double quotes.
    folder_ = dir_.path() / "we $HOME `echo x` \"q\" 'sq' \\ dir";
    fs::create_directories(folder_);
    const fs::path program = folder_ / "quillstacks";
    // The link puts the program itself under the awkward folder, so both paths in the written
    // command need correct quoting.
    fs::create_symlink(program_path(), program);
    // Inside double quotes an unescaped $1 would expand to nothing here, and the command would
    // look for another file.
    library_ = folder_ / "library $1.sqlite3";
    const CliLibrary fresh;
    ASSERT_TRUE(write_file_bytes(library_.string(), fresh.bytes()));
    skill_ = render_skill_markdown(program, library_, ProgramCopy::Installed);
    // A closing fence also matches this opening, so the command must stand in the first fenced
    // block of the file. A failed assertion here keeps the test body from running.
    const std::string line = fenced(skill_, "```\n");
    ASSERT_TRUE(line.ends_with(" <command>")) << line;
    // Without the placeholder the line ends just where a command and its arguments can be
    // appended.
    command_ = line.substr(0, line.size() - std::string(" <command>").size());
  }

  ProgramRun shell(const std::string& arguments, const std::string& input = "") const {
    // Everything goes to the shell as one script, so it parses the quotes of the written command,
    // and `arguments` may hold a here-document of its own.
    return run_program("/bin/sh", {"-c", command_ + " " + arguments}, input);
  }
  nlohmann::json ok(const std::string& arguments) const {
    const ProgramRun run = shell(arguments);
    EXPECT_EQ(run.exit_code, 0) << arguments << ": " << run.err;
    // Output that is no JSON gives a discarded value instead of an exception.
    return nlohmann::json::parse(run.out, nullptr, false);
  }
  std::string library_bytes() const { return read_file_bytes(library_.string()).value_or(""); }
  // A refused command changes nothing in the file.
  void expect_refused(const std::string& arguments, const std::string& error) const {
    const std::string before = library_bytes();
    const ProgramRun run = shell(arguments);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "error: " + error + "\n");
    EXPECT_EQ(library_bytes(), before);
  }

  TempDir dir_;
  fs::path folder_;
  fs::path library_;
  std::string skill_;
  std::string command_;
};

TEST_F(AgentScenario, TheWrittenCommandRunsUnchangedInAShell) {
  const nlohmann::json overview = ok("overview");
  EXPECT_EQ(overview["banks"][0]["name"], "Personal");
}

TEST_F(AgentScenario, TheExampleOfTheFileIsInputThatSaveTakes) {
  nlohmann::json example = nlohmann::json::parse(fenced(skill_, "```json\n"), nullptr, false);
  ASSERT_TRUE(example.is_object());
  // Without an id, save creates a prompt. In the fresh library it gets id 1, and the unchanged
  // example sent afterwards can only update it if the example names that same id.
  example.erase("id");
  // Quoting makes the whole JSON one word for the shell.
  const nlohmann::json created = ok("save " + shell_quoted(example.dump()));
  EXPECT_EQ(created["id"], 1);
  EXPECT_EQ(created["type"], "Code");
  const ProgramRun updated = shell("save -", fenced(skill_, "```json\n"));
  EXPECT_EQ(updated.exit_code, 0) << updated.err;
}

TEST_F(AgentScenario, CreateFindChangeShareAndDelete) {
  EXPECT_EQ(ok("bank-create Recipes")["banks"][1],
            (nlohmann::json{{"id", 2}, {"name", "Recipes"}, {"promptCount", 0}}));
  // The new type follows the three that a fresh library has, so it is at index 3 with id 4.
  EXPECT_EQ(ok("type-create Cooking chef-hat")["types"][3],
            (nlohmann::json{{"icon", "chef-hat"}, {"id", 4}, {"name", "Cooking"}}));

  // This is the text as it must be stored. The quoted 'EOF' keeps the shell from expanding $cheap
  // and `x`. Backslashes are undone twice on the way: four in the C++ source are two in the
  // here-document, and JSON makes them the one before the "n".
  const std::string text = "Suggest a {{diet}} dinner.\nIt's \"quick\" & $cheap `x` \\n.\n";
  const ProgramRun saved = shell(
      "save - <<'EOF'\n"
      "{\"bank\": \"recipes\", \"name\": \"Weeknight dinner\", \"type\": \"Cooking\",\n"
      " \"text\": \"Suggest a {{diet}} dinner.\\nIt's \\\"quick\\\" & $cheap `x` \\\\n.\\n\",\n"
      " \"tags\": [\"food\", \"Quick\"],\n"
      " \"blocks\": [{\"key\": \"diet\", \"mode\": \"one\", \"options\": [\n"
      "   {\"name\": \"Veg\", \"text\": \"vegetarian\"}, {\"name\": \"Any\", \"text\": \"hearty\"}]}]}\n"
      "EOF");
  ASSERT_EQ(saved.exit_code, 0) << saved.err;
  const nlohmann::json prompt = nlohmann::json::parse(saved.out);
  EXPECT_EQ(prompt["text"], text);
  EXPECT_EQ(prompt["tags"], (nlohmann::json{"food", "Quick"}));
  const std::int64_t id = prompt["id"];

  const nlohmann::json found = ok("list --search DINNER");
  ASSERT_EQ(found["prompts"].size(), 1u);
  EXPECT_EQ(found["prompts"][0]["label"], "Weeknight dinner");
  EXPECT_EQ(ok("list --bank Personal")["prompts"].size(), 0u);

  // One field changes; everything else stays as it was, block and option ids included.
  nlohmann::json flagged = ok("save '{\"id\": " + std::to_string(id) + ", \"flagged\": true}'");
  EXPECT_EQ(flagged["flagged"], true);
  // updatedAt is not among the compared keys, since this save is a change of the prompt.
  for (const char* key : {"bank", "blocks", "name", "tags", "text", "type", "createdAt"}) {
    EXPECT_EQ(flagged[key], prompt[key]) << key;
  }

  // A second prompt brings a shared block; the first starts to use it by its marker alone.
  const nlohmann::json second =
      ok("save '{\"bank\": \"Personal\", \"text\": \"Write in a {{tone}} voice.\", "
         "\"blocks\": [{\"key\": \"tone\", \"mode\": \"fixed\", \"shared\": true, \"options\": [{\"text\": "
         "\"friendly\"}]}]}'");
  // A fixed block puts its option's text in without any choice. As a shared block it is listed
  // under sharedBlocksUsed, and the prompt's own blocks stay empty.
  EXPECT_EQ(second["composed"], "Write in a friendly voice.");
  EXPECT_EQ(second["blocks"], nlohmann::json::array());
  const nlohmann::json shared = second["sharedBlocksUsed"][0];
  const nlohmann::json both =
      ok("save '{\"id\": " + std::to_string(id) + ", \"text\": \"A {{tone}} {{diet}} dinner.\"}'");
  EXPECT_EQ(both["sharedBlocksUsed"], nlohmann::json::array({shared}));
  // "tone" gives "friendly" and "diet", with no option chosen, gives nothing; the spaces on both
  // sides of the gap come out as one.
  EXPECT_EQ(both["composed"], "A friendly dinner.");
  // The second prompt has no name, so its label comes from its text, with the marker left as
  // written.
  const nlohmann::json users = ok("overview")["sharedBlocks"][0]["usedBy"];
  EXPECT_EQ(users, (nlohmann::json{{{"label", "Weeknight dinner"}, {"promptId", id}},
                                   {{"label", "Write in a {{tone}} voice."}, {"promptId", second["id"]}}}));

  // Sent along by key alone, marked shared, the block edits the library's shared block.
  nlohmann::json blocks = both["blocks"];
  // The key is matched without regard to case and outer spaces, so " TONE " finds "tone". The list
  // starts from the prompt's own blocks, which sends "diet" back with its ids.
  blocks.push_back({{"key", " TONE "},
                    {"mode", "fixed"},
                    {"shared", true},
                    {"options", {{{"id", shared["options"][0]["id"]}, {"text", "calm"}}}}});
  const nlohmann::json edited = ok("save " + shell_quoted(nlohmann::json{{"id", id}, {"blocks", blocks}}.dump()));
  EXPECT_EQ(edited["composed"], "A calm dinner.");
  EXPECT_EQ(edited["sharedBlocksUsed"][0]["id"], shared["id"]);
  // The other prompt was never saved again, yet its composed text changes, because both use the
  // one shared block.
  EXPECT_EQ(ok("get " + std::to_string(second["id"].get<std::int64_t>()))["composed"], "Write in a calm voice.");

  // The marker {{left}} has no block in the prompt or the library, so the whole save is refused.
  expect_refused("save '{\"id\": " + std::to_string(id) + ", \"text\": \"A {{diet}} {{left}}\"}'",
                 "Every {{name}} in the prompt text needs a block.");
  expect_refused("delete-prompt " + std::to_string(id),
                 "Refusing to delete a prompt without --yes. Ask the owner first, then repeat with --yes.");
  EXPECT_EQ(ok("delete-prompt " + std::to_string(id) + " --yes"), (nlohmann::json{{"deleted", id}}));
  expect_refused("get " + std::to_string(id), "There is no prompt " + std::to_string(id) + ".");
  const nlohmann::json after = ok("overview");
  EXPECT_EQ(after["tags"], nlohmann::json::array());  // tags no prompt carries go with it
  EXPECT_EQ(after["banks"][1]["promptCount"], 0);
}

}  // namespace
}  // namespace qs
