/*
 * Calls the parsing and quoting functions of the command line directly, with no program run and no
 * library file. Arguments are first split by parse_cli_args into positionals, options and two
 * flags; positional_argument and parse_id_argument then turn single positionals into values or an
 * error, and quoted_text makes any text printable inside such an error. Errors are compared whole,
 * so the tests also settle which of them carry the usage text: a missing argument and an unknown
 * option do, a bad value does not.
 */
#include "cli/cli_args.h"
#include "cli/cli_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qs {
namespace {

TEST(UsageText, HasItsThirteenLinesAndSize) {
  const std::string_view usage = usage_text();
  // The text ends without a line feed, so whoever prints it adds one. Length and both ends
  // together also notice an edit in the middle that changes the size.
  EXPECT_EQ(usage.size(), 677u);
  EXPECT_TRUE(usage.starts_with("usage: <app> cli --library PATH <command> [options]\n\n  overview  "));
  EXPECT_TRUE(
      usage.ends_with("\n\nB and T are an id or a name. Deleting needs --yes. `-` reads the value from stdin."));
}

TEST(ParseCliArgs, SeparatesOptionsFlagsAndPositionals) {
  // The second "--library" replaces "a" with "b". "--search" takes the next argument whatever it
  // is, so "--yes" becomes its value and the flag stays false. Only two leading dashes make an
  // option: "-5", "-", "-x" and the empty argument stay positionals, in their order.
  const std::vector<std::string> args{"get",       "--library", "a", "-5", "--search", "--yes",
                                      "--flagged", "--library", "b", "",   "-",        "-x"};
  const auto parsed = parse_cli_args(args);
  ASSERT_TRUE(parsed.has_value()) << parsed.error();
  EXPECT_EQ(parsed->positionals, (std::vector<std::string>{"get", "-5", "", "-", "-x"}));
  EXPECT_EQ(parsed->options, (std::map<std::string, std::string>{{"--library", "b"}, {"--search", "--yes"}}));
  EXPECT_FALSE(parsed->yes);
  EXPECT_TRUE(parsed->flagged);
}

TEST(ParseCliArgs, KeepsTheLibraryPathAsBytes) {
  // The byte E9 alone is not valid UTF-8. The value of "--library" is exempt from that check,
  // because a POSIX file name may hold such bytes.
  const std::vector<std::string> args{"--library", "caf\xE9.sqlite3", "overview"};
  const auto parsed = parse_cli_args(args);
  ASSERT_TRUE(parsed.has_value()) << parsed.error();
  EXPECT_EQ(parsed->options.at("--library"), "caf\xE9.sqlite3");
}

struct ArgsFailure {
  std::vector<std::string> args;
  std::string message;
};

class ParseCliArgsFailure : public testing::TestWithParam<ArgsFailure> {};

TEST_P(ParseCliArgsFailure, StopsAtTheFirstError) {
  const auto parsed = parse_cli_args(GetParam().args);
  ASSERT_FALSE(parsed.has_value());
  EXPECT_EQ(parsed.error(), GetParam().message);
}

// In the third case both arguments are wrong, and the unknown option is reported because it comes
// first. Bytes that are not UTF-8 appear in the message as U+FFFD, the bytes EF BF BD.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseCliArgsFailure,
    testing::Values(ArgsFailure{{"list", "--bank"}, "--bank needs a value."},
                    ArgsFailure{{"--library"}, "--library needs a value."},
                    ArgsFailure{{"--bank=Work", "--search"},
                                "Unknown option --bank=Work.\n" + std::string(usage_text())},
                    ArgsFailure{{"--"}, "Unknown option --.\n" + std::string(usage_text())},
                    ArgsFailure{{"--Yes"}, "Unknown option --Yes.\n" + std::string(usage_text())},
                    ArgsFailure{{"bank-create", "caf\xE9"}, "Argument \"caf\xEF\xBF\xBD\" is not valid UTF-8."},
                    ArgsFailure{{"--search", "\xFF"}, "Argument \"\xEF\xBF\xBD\" is not valid UTF-8."}));

TEST(ParseInt64, TakesASignAndDigitsWithinRange) {
  // The two longest accepted values are the ends of the 64-bit range; one more than the maximum
  // gives no value instead of wrapping round.
  const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases{
      {"7", 7},
      {"+7", 7},
      {"007", 7},
      {"-5", -5},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-5", std::nullopt},
      {" 7", std::nullopt},
      {"7 ", std::nullopt},
      {"7a", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parse_int64(text), expected) << text;
}

TEST(ParseIdArgument, NamesTheArgumentThatIsNoId) {
  const std::string text = " 7";
  EXPECT_EQ(parse_id_argument(&text, "a prompt id").error(), "\" 7\" is not a prompt id.");
  EXPECT_EQ(parse_id_argument(nullptr, "a bank id").error(), "Missing a bank id.\n" + std::string(usage_text()));
  const std::string seven = "+007";
  EXPECT_EQ(parse_id_argument(&seven, "a prompt id"), 7);
}

TEST(QuotedText, EscapesWhatAReaderCouldNotSee) {
  // The fourth text needs its length of 9, or it would end at the NUL. "b" stands in a literal of
  // its own because \x8B would otherwise take it as a further hex digit.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"plain", "\"plain\""},
      {"", "\"\""},
      {"it's \"x\" \\", "\"it's \\\"x\\\" \\\\\""},
      {std::string("t\tr\rn\nz\0e", 9), "\"t\\tr\\rn\\nz\\0e\""},
      {"\x1B\x7F", "\"\\u{1b}\\u{7f}\""},
      {"caf\xC3\xA9 \xD0\xB4\xD0\xBE\xD0\xBC \xE6\x97\xA5", "\"caf\xC3\xA9 \xD0\xB4\xD0\xBE\xD0\xBC \xE6\x97\xA5\""},
      {"e\xCC\x81", "\"e\\u{301}\""},  // a combining acute accent
      {"a\xE2\x80\x8B"
       "b",
       "\"a\\u{200b}b\""},                           // zero width space, a format character
      {"\xE2\x80\xA8", "\"\\u{2028}\""},             // line separator
      {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},  // emoji as itself
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(quoted_text(text), expected);
}

TEST(PositionalArgument, TakesTheArgumentUnchanged) {
  const std::vector<std::string> args{"  name  "};
  EXPECT_EQ(positional_argument(args, 0, "a bank name"), "  name  ");
  EXPECT_EQ(positional_argument(args, 1, "a bank name").error(), "Missing a bank name.\n" + std::string(usage_text()));
}

}  // namespace
}  // namespace qs
