#include "library/block_json.h"
#include "platform/text_result.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace qs {
namespace {

nlohmann::json parse(const std::string& text) {
  auto value = nlohmann::json::parse(text, nullptr, false);
  EXPECT_FALSE(value.is_discarded()) << text;
  return value;
}

// What a block reads as in one place: its message, or nothing for a block that reads.
struct BlockCase {
  const char* input;
  std::optional<std::string> standalone;
  std::optional<std::string> in_change;
};

TextResult<Block> read_block(const nlohmann::json& value, JsonPlace place) {
  Block block;
  QS_TRY(read_json_into(value, block, place));
  return block;
}

std::optional<std::string> refusal(const std::string& text, JsonPlace place) {
  const auto read = read_block(parse(text), place);
  if (read) return std::nullopt;
  return read.error();
}

TEST(BlockJson, ReadsOrRefusesInEachPlace) {
  const auto same = [](const char* message) { return std::optional<std::string>(message); };
  const BlockCase cases[] = {
      {R"({"key": "tone", "mode": "one", "options": []})", {}, {}},
      {R"({"mode": "one"})", same("missing field `key`"), same("missing field `key`")},
      {R"({})", same("missing field `key`"), same("missing field `key`")},
      {R"({"key": "tone", "options": []})", same("missing field `mode`"), same("missing field `mode`")},
      {R"({"key": "tone", "mode": "one"})", same("missing field `options`"), same("missing field `options`")},
      {R"({"key": 5, "mode": "x", "options": []})", same("invalid type: integer `5`, expected a string"),
       same("invalid type: integer `5`, expected a string")},
      {R"({"key": "t", "mode": "bad", "options": 5})",
       same("unknown variant `bad`, expected one of `one`, `many`, `fixed`"),
       same("unknown variant `bad`, expected one of `one`, `many`, `fixed`")},
      {R"({"options": [], "id": "x"})", same(R"(invalid type: string "x", expected i64)"),
       same(R"(invalid type: string "x", expected i64)")},
      {R"({"key": "tone", "mode": "One", "options": []})",
       same("unknown variant `One`, expected one of `one`, `many`, `fixed`"),
       same("unknown variant `One`, expected one of `one`, `many`, `fixed`")},
      {R"({"key": "tone", "mode": " one", "options": []})",
       same("unknown variant ` one`, expected one of `one`, `many`, `fixed`"),
       same("unknown variant ` one`, expected one of `one`, `many`, `fixed`")},
      {R"({"key": "tone", "mode": null, "options": []})", same("invalid type: null, expected string or map"),
       same("invalid type: null, expected string or map")},
      {R"({"key": "tone", "mode": 1, "options": []})", same("invalid type: integer `1`, expected string or map"),
       same("invalid type: integer `1`, expected string or map")},
      {R"({"key": "tone", "mode": ["one"], "options": []})", same("invalid type: sequence, expected string or map"),
       same("invalid type: sequence, expected string or map")},
      {R"({"key": "tone", "mode": {"many": null}, "options": []})", {}, {}},
      {R"({"key": "tone", "mode": {"many": {}}, "options": []})", same("invalid type: map, expected unit"), {}},
      {R"({"key": "tone", "mode": {"many": {"a": null}}, "options": []})", same("invalid type: map, expected unit"),
       same("invalid type: map, expected unit")},
      {R"({"key": "tone", "mode": {"many": 1}, "options": []})", same("invalid type: integer `1`, expected unit"),
       same("invalid type: integer `1`, expected unit")},
      {R"({"key": "tone", "mode": {"Many": 1}, "options": []})",
       same("unknown variant `Many`, expected one of `one`, `many`, `fixed`"),
       same("unknown variant `Many`, expected one of `one`, `many`, `fixed`")},
      {R"({"key": "tone", "mode": {}, "options": []})", same("invalid value: map, expected map with a single key"),
       same("invalid value: map, expected map with a single key")},
      {R"({"key": "tone", "mode": {"many": null, "one": null}, "options": []})",
       same("invalid value: map, expected map with a single key"),
       same("invalid value: map, expected map with a single key")},
      {R"({"key": "tone", "mode": "one", "shared": null, "options": []})",
       same("invalid type: null, expected a boolean"), same("invalid type: null, expected a boolean")},
      {R"({"id": 9223372036854775808, "key": "t", "mode": "one", "options": []})",
       same("invalid value: integer `9223372036854775808`, expected i64"),
       same("invalid value: integer `9223372036854775808`, expected i64")},
      {R"({"id": 3.0, "key": "t", "mode": "one", "options": []})",
       same("invalid type: floating point `3.0`, expected i64"),
       same("invalid type: floating point `3.0`, expected i64")},
      {R"({"id": 3e0, "key": "t", "mode": "one", "options": []})",
       same("invalid type: floating point `3.0`, expected i64"),
       same("invalid type: floating point `3.0`, expected i64")},
      {R"({"key": "t", "mode": "one", "options": null})", same("invalid type: null, expected a sequence"),
       same("invalid type: null, expected a sequence")},
      {R"({"key": "t", "mode": "one", "options": [{"name": "Formal"}]})", same("missing field `text`"),
       same("missing field `text`")},
      {R"({"key": "t", "mode": "one", "options": [{"text": "x", "name": null}]})",
       same("invalid type: null, expected a string"), same("invalid type: null, expected a string")},
      {R"({"key": "t", "mode": "one", "options": [{"text": "x", "flagged": "true"}]})",
       same(R"(invalid type: string "true", expected a boolean)"),
       same(R"(invalid type: string "true", expected a boolean)")},
      {R"({"key": "t", "mode": "one", "options": [{"text": "x"}, 5]})",
       same("invalid type: integer `5`, expected struct BlockOption"),
       same("invalid type: integer `5`, expected struct BlockOption")},
      {R"({"key": "t", "mode": "one", "options": [[]]})",
       same("invalid length 2, expected struct BlockOption with 4 elements"),
       same("invalid length 2, expected struct BlockOption with 4 elements")},
      {R"({"key": "t", "mode": "one", "options": [[null, "Formal"]]})",
       same("invalid length 2, expected struct BlockOption with 4 elements"),
       same("invalid length 2, expected struct BlockOption with 4 elements")},
      {R"({"key": "t", "mode": "one", "options": [["formal"]]})",
       same(R"(invalid type: string "formal", expected i64)"), same(R"(invalid type: string "formal", expected i64)")},
      {R"({"key": "t", "mode": "one", "options": [[null, "", "x", false, 1]]})",
       same("invalid length 5, expected fewer elements in array"),
       same("invalid length 5, expected 4 elements in sequence")},
      {"5", same("invalid type: integer `5`, expected struct Block"),
       same("invalid type: integer `5`, expected struct Block")},
      {R"("tone")", same(R"(invalid type: string "tone", expected struct Block)"),
       same(R"(invalid type: string "tone", expected struct Block)")},
      {"null", same("invalid type: null, expected struct Block"), same("invalid type: null, expected struct Block")},
      {R"([null, "tone", "one", false, []])", {}, {}},
      {R"([null, "tone", "one"])", same("invalid length 4, expected struct Block with 5 elements"),
       same("invalid length 4, expected struct Block with 5 elements")},
      {R"([null, "tone", "one", false])", same("invalid length 4, expected struct Block with 5 elements"),
       same("invalid length 4, expected struct Block with 5 elements")},
      {R"([null, "tone"])", same("invalid length 2, expected struct Block with 5 elements"),
       same("invalid length 2, expected struct Block with 5 elements")},
      {R"([null])", same("invalid length 1, expected struct Block with 5 elements"),
       same("invalid length 1, expected struct Block with 5 elements")},
      {R"([])", same("invalid length 1, expected struct Block with 5 elements"),
       same("invalid length 1, expected struct Block with 5 elements")},
      {R"([null, "tone", "one", false, [], 1])", same("invalid length 6, expected fewer elements in array"),
       same("invalid length 6, expected 5 elements in sequence")},
      {R"([null, 5, "one", false, [], 1])", same("invalid type: integer `5`, expected a string"),
       same("invalid type: integer `5`, expected a string")},
  };
  for (const BlockCase& c : cases) {
    EXPECT_EQ(refusal(c.input, JsonPlace::Standalone), c.standalone) << c.input;
    EXPECT_EQ(refusal(c.input, JsonPlace::InChange), c.in_change) << c.input;
  }
}

TEST(BlockJson, FillsDefaultsAndKeepsValuesAsSent) {
  const Block tone{std::nullopt, "tone", BlockMode::One, false, {}};
  EXPECT_EQ(read_block(parse(R"({"key": "tone", "mode": "one", "options": []})"), JsonPlace::Standalone), tone);
  EXPECT_EQ(read_block(parse(R"([null, "tone", "one", false, []])"), JsonPlace::Standalone), tone);
  EXPECT_EQ(read_block(parse(R"({"id": null, "key": "tone", "mode": "one", "options": []})"), JsonPlace::InChange),
            tone);
  EXPECT_EQ(read_block(parse(R"({"key": "  Tone ", "mode": "one", "options": [], "usedBy": 3, "Key": 1,
                                      "ID": 2, "label": null})"),
                       JsonPlace::Standalone)
                ->key,
            "  Tone ");
  EXPECT_EQ(read_block(parse(R"({"id": -4, "key": "", "mode": "many", "shared": true, "options": []})"),
                       JsonPlace::Standalone),
            (Block{-4, "", BlockMode::Many, true, {}}));
  EXPECT_EQ(read_block(parse(R"({"id": 9223372036854775807, "key": "k", "mode": "fixed", "options": []})"),
                       JsonPlace::Standalone)
                ->id,
            9223372036854775807);

  const auto options = read_block(
      parse(R"({"key": "k", "mode": "one", "options": [{"text": "formal"}, {"text": ""}, [null, "Formal", "formal"],
              [7, "n", "t", true], {"id": 7, "name": " x ", "text": "y", "flagged": true, "extra": []}]})"),
      JsonPlace::Standalone);
  ASSERT_TRUE(options.has_value()) << options.error();
  EXPECT_EQ(options->options, (std::vector<BlockOption>{
                                  {std::nullopt, "", "formal", false},
                                  {std::nullopt, "", "", false},
                                  {std::nullopt, "Formal", "formal", false},
                                  {7, "n", "t", true},
                                  {7, " x ", "y", true},
                              }));
}

TEST(BlockJson, ReadsListsOfBlocks) {
  EXPECT_EQ(read_block_list_json(parse("[]"), JsonPlace::Standalone), std::vector<Block>{});
  const auto two = read_block_list_json(
      parse(R"([{"key": "a", "mode": "one", "options": []}, {"key": "a", "mode": "one", "options": []}])"),
      JsonPlace::Standalone);
  ASSERT_TRUE(two.has_value());
  EXPECT_EQ(two->size(), 2u);
  EXPECT_EQ(read_block_list_json(parse("{}"), JsonPlace::Standalone).error(), "invalid type: map, expected a sequence");
  EXPECT_EQ(read_block_list_json(parse("null"), JsonPlace::Standalone).error(),
            "invalid type: null, expected a sequence");
  EXPECT_EQ(read_block_list_json(parse(R"([{"key": "a", "mode": "one", "options": []}, {"key": "b"}])"),
                                 JsonPlace::Standalone)
                .error(),
            "missing field `mode`");
}

}  // namespace
}  // namespace qs
