// The command line reads only what each answer needs; its answers must stay, byte for byte, what
// they are when built from a snapshot of the whole library.
#include "cli/cli_args.h"
#include "cli/run_cli.h"
#include "library/snapshot_read.h"
#include "platform/text_result.h"
#include "snapshot_answers.h"
#include "varied_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_support/temp_library.h"

namespace qs {
namespace {

// Each test runs once per seed on a generated library of its own. It compares the answer of a real
// command with one built from a snapshot of that same library.
class AnswersMatchSnapshot : public testing::TestWithParam<std::uint32_t> {
 protected:
  void SetUp() override { fill_varied_library(library_.connection(), GetParam(), 80); }

  // Puts the library option before the command, so that a test names just the command and its
  // arguments. A failure is returned as its text, which lets refusals be compared like answers.
  TextResult<std::string> run(std::vector<std::string> args) const {
    args.insert(args.begin(), {"--library", library_.path()});
    TextResult<CliAnswer> answer = run_cli_command(args);
    if (!answer) return std::unexpected(std::move(answer).error());
    return std::move(answer->json);
  }

  // Reads the library anew on each call, so a call after a change sees that change. An unreadable
  // library fails the test and yields an empty snapshot, since ASSERT cannot be used in a function
  // that returns a value.
  LibrarySnapshot snapshot() {
    auto snapshot = read_library_in_transaction(library_.connection(), PromptFilter::All);
    EXPECT_TRUE(snapshot);
    return snapshot.value_or(LibrarySnapshot{});
  }

  TempLibrary library_;
};

TEST_P(AnswersMatchSnapshot, Get) {
  const LibrarySnapshot all = snapshot();
  // Three fixed ids join the stored ones, so that zero, a negative and a large id are compared
  // too.
  std::vector<std::int64_t> ids{0, -1, 100000};
  for (const Prompt& prompt : all.prompts) ids.push_back(prompt.id);
  for (const std::int64_t id : ids) EXPECT_EQ(run({"get", std::to_string(id)}), snapshot_prompt_answer(all, id)) << id;
}

TEST_P(AnswersMatchSnapshot, OverviewAndTheChangesThatAnswerIt) {
  EXPECT_EQ(run({"overview"}), snapshot_overview_answer(snapshot()));
  // The changes build on each other in one library, so their order matters. A refused one ends the
  // test.
  const std::vector<std::vector<std::string>> changes{
      {"bank-create", "New \xC3\xA9"},         {"bank-rename", "2", "work again"}, {"bank-delete", "3", "--yes"},
      {"tag-rename", "1", "b\xC3\xA9ta"},      {"tag-delete", "2", "--yes"},       {"type-create", "Notes", "music"},
      {"type-update", "1", "Code!", "wrench"},
  };
  for (const std::vector<std::string>& change : changes) {
    const auto answer = run(change);
    ASSERT_TRUE(answer) << change.front() << ": " << answer.error();
    EXPECT_EQ(answer, snapshot_overview_answer(snapshot())) << change.front();
  }
}

TEST_P(AnswersMatchSnapshot, List) {
  // The last two bad names stand together, so both sides must also agree on which one is reported.
  // The accented name is split in two literals because its next letter, c, would otherwise be read
  // as part of the hex escape.
  const std::vector<std::vector<std::string>> filters{
      {},
      {"--bank", "2"},
      {"--bank", " WORK "},
      {"--bank", "3"},
      {"--bank",
       "\xC3\xA9"
       "clair"},
      {"--bank", "nope"},
      {"--type", "zen"},
      {"--type", "2"},
      {"--type", "nope", "--bank", "nope either"},
      {"--flagged"},
      {"--bank", "apple", "--flagged", "--type", "Essay"},
      {"--search", "plain"},
      {"--search", "PLAIN"},
      {"--search", ""},
      {"--search", "  spaced"},
      {"--search", "\xC3\x89T\xC3\x89"},
      {"--search", "{{"},
      {"--search", "alpha", "--flagged"},
  };
  for (const char* order : {"date", "recent", "usage", "name"}) {
    // The order is a preference stored in the library, not an argument, so it is changed there
    // before the snapshot is read.
    ASSERT_TRUE(library_.connection().run("UPDATE preferences SET order_by=?1", order));
    const LibrarySnapshot all = snapshot();
    for (const std::vector<std::string>& filter : filters) {
      std::vector<std::string> args{"list"};
      args.insert(args.end(), filter.begin(), filter.end());
      const CliArgs parsed = parse_cli_args(args).value();
      EXPECT_EQ(run(args), snapshot_list_answer(all, parsed)) << order << " " << testing::PrintToString(filter);
    }
  }
}

// save answers the saved prompt as get shows it. Many generated prompts are ones the store would
// not take again (own blocks named like shared ones, markers without blocks): those are passed by.
TEST_P(AnswersMatchSnapshot, Save) {
  int saves = 0;
  // Walks the prompts as they were before the first save, while each comparison below takes a new
  // snapshot.
  for (const Prompt& prompt : snapshot().prompts) {
    const std::string id = "{\"id\":" + std::to_string(prompt.id);
    for (const std::string& input : {id + R"(,"flagged":true,"name":"renamed \"x\"","tags":["Alpha","new"]})",
                                     id + R"(,"type":" zen ","bank":"3"})", id + R"(,"tags":[]})"}) {
      const auto saved = run({"save", input});
      // Leaves the remaining inputs for this prompt and goes on to the next one.
      if (!saved) break;
      ++saves;
      EXPECT_EQ(saved, snapshot_prompt_answer(snapshot(), prompt.id)) << input;
    }
  }
  // Keeps the test from passing with nearly everything refused: nine saves are, for example, three
  // prompts that took all three inputs.
  EXPECT_GE(saves, 9);
  const auto created = run({"save", R"({"bank":"work","text":"Hi {{TONE}} {{caf\u00c9}} {{style}}"})"});
  ASSERT_TRUE(created) << created.error();
  const LibrarySnapshot after = snapshot();
  // The input had no id, so the new prompt is found as the one with the largest.
  EXPECT_EQ(created, snapshot_prompt_answer(after, std::ranges::max(after.prompts, {}, &Prompt::id).id));
}

INSTANTIATE_TEST_SUITE_P(Seeds, AnswersMatchSnapshot, testing::Values(1u, 2u, 3u));

}  // namespace
}  // namespace qs
