#include "main/command_args.h"
#include "platform/text_result.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <variant>

namespace qs {
namespace {

Call call_of(const char* command, const char* args) { return Call{command, nlohmann::json::parse(args), {}, {}}; }

struct ErrorCase {
  const char* name;
  std::string (*read)(const Call&);  // the error text, or "" when the reading succeeded
  const char* command;
  const char* args;
  const char* message;
};

template <typename T>
std::string error_of(const TextResult<T>& result) {
  return result ? std::string() : result.error();
}

std::string change_error(const Call& c) { return error_of(read_change_library_args(c)); }
std::string compose_error(const Call& c) { return error_of(read_compose_draft_args(c)); }
std::string drag_error(const Call& c) { return error_of(read_set_drag_region_args(c)); }
std::string trace_error(const Call& c) { return error_of(read_updater_trace_args(c)); }

class ArgumentErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(ArgumentErrorTest, NamesTheKeyAndTheCommandThenTheReason) {
  const ErrorCase& c = GetParam();
  EXPECT_EQ(c.read(call_of(c.command, c.args)), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ArgumentErrorTest,
    testing::Values(
        ErrorCase{"ChangeMissing", change_error, "change_library", "{}",
                  "invalid args `change` for command `change_library`: command change_library missing required key "
                  "change"},
        ErrorCase{"ChangeUnknownType", change_error, "change_library", R"({"change":{"type":"renameEverything"}})",
                  "invalid args `change` for command `change_library`: unknown variant `renameEverything`, "
                  "expected one of `createBank`, `renameBank`, `deleteBank`, `renameTag`, `deleteTag`, "
                  "`selectBank`, `selectPromptTypes`, `createPromptType`, `updatePromptType`, `setTheme`, "
                  "`setInterfaceScale`, `setViewMode`, `setArrangement`, `setShowVariations`, `setChoice`, "
                  "`saveSharedBlock`, `deleteSharedBlock`, `setGroupCollapsed`, `setPromptExpanded`, "
                  "`recordCopy`, `savePrompt`, `deletePrompts`, `movePrompts`, `setPromptsType`, `tagPrompts`, "
                  "`untagPrompts`"},
        ErrorCase{"ChangeWithAnUnknownKey", change_error, "change_library",
                  R"({"change":{"type":"createBank","name":"Work","colour":"red"}})",
                  "invalid args `change` for command `change_library`: unknown field `colour`, expected `name`"},
        ErrorCase{"ComposeTextMissing", compose_error, "compose_draft", R"({"blocks":[],"chosen":[]})",
                  "Missing argument `text` of command `compose_draft`."},
        ErrorCase{"ComposeTextNotAString", compose_error, "compose_draft", R"({"text":7,"blocks":[],"chosen":[]})",
                  "Invalid argument `text` of command `compose_draft`: a string was expected, an integer was given."},
        ErrorCase{"ComposeBlocksMissing", compose_error, "compose_draft", R"({"text":"","chosen":[]})",
                  "invalid args `blocks` for command `compose_draft`: command compose_draft missing required key "
                  "blocks"},
        ErrorCase{"ComposeBlockNeitherObjectNorArray", compose_error, "compose_draft",
                  R"({"text":"","blocks":["x"],"chosen":[]})",
                  "invalid args `blocks` for command `compose_draft`: invalid type: string \"x\", expected "
                  "struct Block"},
        ErrorCase{"ComposeChosenMissing", compose_error, "compose_draft", R"({"text":"","blocks":[]})",
                  "Missing argument `chosen` of command `compose_draft`."},
        ErrorCase{"ComposeChosenAboveRange", compose_error, "compose_draft",
                  R"({"text":"","blocks":[],"chosen":[1,9223372036854775808]})",
                  "Invalid argument `chosen` of command `compose_draft`: every element must be a signed 64-bit "
                  "integer, an integer out of range was given."},
        ErrorCase{"ComposeChosenFraction", compose_error, "compose_draft", R"({"text":"","blocks":[],"chosen":[1.5]})",
                  "Invalid argument `chosen` of command `compose_draft`: every element must be a signed 64-bit "
                  "integer, a fraction was given."},
        ErrorCase{"DragWidthAString", drag_error, "set_drag_region", R"({"width":"300","height":48})",
                  "Invalid argument `width` of command `set_drag_region`: a number was expected, a string was given."},
        ErrorCase{"DragHeightMissing", drag_error, "set_drag_region", R"({"width":300})",
                  "Missing argument `height` of command `set_drag_region`."},
        ErrorCase{"TraceEventMissing", trace_error, "updater_trace", R"({"detail":"x"})",
                  "Missing argument `event` of command `updater_trace`."},
        ErrorCase{"TraceDetailANumber", trace_error, "updater_trace", R"({"event":"check.started","detail":5})",
                  "Invalid argument `detail` of command `updater_trace`: a string or null was expected, an integer "
                  "was given."}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

TEST(ReadChangeLibraryArgs, ReadsTheChangeAndIgnoresOtherKeys) {
  const auto change =
      read_change_library_args(call_of("change_library", R"({"change":{"type":"createBank","name":" Work "},"x":1})"));
  ASSERT_TRUE(change) << change.error();
  const auto* create = std::get_if<change::CreateBank>(&*change);
  ASSERT_NE(create, nullptr);
  EXPECT_EQ(create->name, " Work ");
}

TEST(ReadComposeDraftArgs, ReadsTextBlocksInBothFormsAndChosenIds) {
  const auto args = read_compose_draft_args(call_of(
      "compose_draft",
      R"({"text":"Hi {{tone}}","blocks":[{"key":"tone","mode":"one","options":[{"text":"calm","usedBy":1}]},)"
      R"([5,"style","fixed",true,[[9,"n","formal",false]]]],"chosen":[-9223372036854775808,9223372036854775807]})"));
  ASSERT_TRUE(args) << args.error();
  EXPECT_EQ(args->text, "Hi {{tone}}");
  ASSERT_EQ(args->blocks.size(), 2u);
  EXPECT_EQ(args->blocks[0].id, std::nullopt);
  EXPECT_EQ(args->blocks[0].key, "tone");
  EXPECT_EQ(args->blocks[0].mode, BlockMode::One);
  EXPECT_FALSE(args->blocks[0].shared);
  ASSERT_EQ(args->blocks[0].options.size(), 1u);
  EXPECT_EQ(args->blocks[0].options[0].text, "calm");
  EXPECT_EQ(args->blocks[1].id, 5);
  EXPECT_EQ(args->blocks[1].mode, BlockMode::Fixed);
  EXPECT_TRUE(args->blocks[1].shared);
  ASSERT_EQ(args->blocks[1].options.size(), 1u);
  EXPECT_EQ(args->blocks[1].options[0].id, 9);
  EXPECT_EQ(args->chosen, (std::vector<std::int64_t>{INT64_MIN, INT64_MAX}));
}

TEST(ReadComposeDraftArgs, TakesEmptyLists) {
  const auto args = read_compose_draft_args(call_of("compose_draft", R"({"text":"","blocks":[],"chosen":[]})"));
  ASSERT_TRUE(args) << args.error();
  EXPECT_TRUE(args->blocks.empty());
  EXPECT_TRUE(args->chosen.empty());
}

TEST(ReadSetDragRegionArgs, TakesIntegersAndFractions) {
  const auto whole = read_set_drag_region_args(call_of("set_drag_region", R"({"width":300,"height":48})"));
  ASSERT_TRUE(whole) << whole.error();
  EXPECT_EQ(whole->width, 300.0);
  EXPECT_EQ(whole->height, 48.0);
  const auto fraction =
      read_set_drag_region_args(call_of("set_drag_region", R"({"width":300.5,"height":18446744073709551615})"));
  ASSERT_TRUE(fraction) << fraction.error();
  EXPECT_EQ(fraction->width, 300.5);
  EXPECT_EQ(fraction->height, 18446744073709551615.0);
}

struct TraceCase {
  const char* args;
  std::optional<std::string> detail;
};

class ReadUpdaterTraceArgsTest : public testing::TestWithParam<TraceCase> {};

TEST_P(ReadUpdaterTraceArgsTest, ReadsTheDetail) {
  const auto args = read_updater_trace_args(call_of("updater_trace", GetParam().args));
  ASSERT_TRUE(args) << args.error();
  EXPECT_EQ(args->event, "download.started");
  EXPECT_EQ(args->detail, GetParam().detail);
}

INSTANTIATE_TEST_SUITE_P(Details, ReadUpdaterTraceArgsTest,
                         testing::Values(TraceCase{R"({"event":"download.started"})", std::nullopt},
                                         TraceCase{R"({"event":"download.started","detail":null})", std::nullopt},
                                         TraceCase{R"({"event":"download.started","detail":""})", ""},
                                         TraceCase{R"({"event":"download.started","detail":"a\"b"})", "a\"b"}));

}  // namespace
}  // namespace qs
