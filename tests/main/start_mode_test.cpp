#include "main/start_mode.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qs {
namespace {

struct StartCase {
  std::vector<std::string> args;
  std::optional<std::vector<std::string>> cli_args;  // none: a desktop start
};

class CliArgumentsTest : public testing::TestWithParam<StartCase> {};

TEST_P(CliArgumentsTest, ChoosesTheMode) {
  const StartCase& c = GetParam();
  const auto found = cli_arguments(c.args);
  ASSERT_EQ(found.has_value(), c.cli_args.has_value());
  if (found) {
    EXPECT_EQ(std::vector<std::string>(found->begin(), found->end()), *c.cli_args);
  }
}

INSTANTIATE_TEST_SUITE_P(Starts, CliArgumentsTest,
                         testing::Values(StartCase{{"cli", "list"}, std::vector<std::string>{"list"}},
                                         StartCase{{"cli"}, std::vector<std::string>{}},
                                         StartCase{{"cli", "--library", "a b", "get", "cli"},
                                                   std::vector<std::string>{"--library", "a b", "get", "cli"}},
                                         StartCase{{}, std::nullopt}, StartCase{{"CLI", "list"}, std::nullopt},
                                         StartCase{{" cli", "list"}, std::nullopt}, StartCase{{"cli "}, std::nullopt},
                                         StartCase{{"-cli"}, std::nullopt}, StartCase{{"--cli"}, std::nullopt},
                                         StartCase{{"list", "cli"}, std::nullopt}, StartCase{{""}, std::nullopt}));

TEST(ProgramArguments, DropsTheProgramPath) {
  char program[] = "/opt/quillstacks";
  char first[] = "cli";
  char second[] = "";
  char* argv[] = {program, first, second, nullptr};
  EXPECT_EQ(program_arguments(3, argv), (std::vector<std::string>{"cli", ""}));
  EXPECT_EQ(program_arguments(1, argv), std::vector<std::string>{});
  EXPECT_EQ(program_arguments(0, argv), std::vector<std::string>{});
}

}  // namespace
}  // namespace qs
