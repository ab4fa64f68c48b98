/*
 * Checks the reading of a save's JSON argument into optional fields, from an object or from an
 * array in a fixed order. A table of bad inputs pins the whole error text with its line and
 * column, so a change of wording or position shows up here. The other tests cover accepted input:
 * absent and null fields, decoded strings, and the looser rules for blocks. Across them, a field
 * that was not given stays distinct from one given as empty or false.
 */
#include "cli/save_args.h"

#include <gtest/gtest.h>

#include <string>

namespace qs {
namespace {

// One bad input and the complete error expected for it, position included.
struct FailingCase {
  std::string input;
  std::string message;
};

// Holds no state of its own; it ties the test body below to the table that supplies its
// parameters.
class SaveArgsFailure : public testing::TestWithParam<FailingCase> {};

TEST_P(SaveArgsFailure, ReportsTheProblemAndWhereReadingStopped) {
  const auto read = read_save_args(GetParam().input);
  // The text after << is evaluated only on failure. The ASSERT also ends the case before error()
  // is asked of a result that holds a value.
  ASSERT_FALSE(read.has_value()) << GetParam().input;
  EXPECT_EQ(read.error(), GetParam().message);
}

// Unknown top-level keys are answered with this list, in the same order in which the array form
// takes its elements. A new field has to be added here in its place, and the array cases with
// seven and nine elements then need new lengths.
constexpr const char* kSaveKeys = "one of `id`, `bank`, `name`, `text`, `flagged`, `type`, `tags`, `blocks`";

// Lines and columns count from 1. In {"id": 01} the number begins at column 8; input that ends
// early is reported one past its last character, so {"name": "a with eleven characters gives
// column 12. A missing block field is known only at the closing brace, which is column 39 in the
// case without options. A null still uses up its key, so a second `id` after it is a duplicate.
// The two long integers lie one above and one below the signed 64-bit range. googletest numbers
// the cases by position, so inserting one renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveArgsFailure,
    testing::Values(
        FailingCase{"", "unexpected end of input at line 1 column 1"},
        FailingCase{"  \n ", "unexpected end of input at line 2 column 2"},
        FailingCase{"\"x\"", "invalid type: string \"x\", expected struct SaveArgs at line 1 column 1"},
        FailingCase{"5", "invalid type: integer `5`, expected struct SaveArgs at line 1 column 1"},
        FailingCase{"nope", "expected a JSON value at line 1 column 1"},
        FailingCase{"{\"Id\": 1}", std::string("unknown field `Id`, expected ") + kSaveKeys + " at line 1 column 2"},
        // The unknown key fails before its broken value is looked at.
        FailingCase{"{\"x\": [}", std::string("unknown field `x`, expected ") + kSaveKeys + " at line 1 column 2"},
        FailingCase{"{\n  \"id\": 1,\n  \"nope\": 2\n}",
                    std::string("unknown field `nope`, expected ") + kSaveKeys + " at line 3 column 3"},
        // Columns count characters, not bytes.
        FailingCase{"{\"name\": \"\xC3\xA9\", \"x\": 1}",
                    std::string("unknown field `x`, expected ") + kSaveKeys + " at line 1 column 15"},
        FailingCase{"{\"a\\nb\": 1}",
                    std::string("unknown field `a\\nb`, expected ") + kSaveKeys + " at line 1 column 2"},
        FailingCase{"{\"id\": null, \"id\": 3}", "duplicate field `id` at line 1 column 14"},
        FailingCase{"{\"tags\": [], \"name\": \"a\", \"tags\": []}", "duplicate field `tags` at line 1 column 27"},
        FailingCase{"{\"bank\": 5}", "invalid type: integer `5`, expected a string at line 1 column 10"},
        FailingCase{"{\"flagged\": \"yes\"}", "invalid type: string \"yes\", expected a boolean at line 1 column 13"},
        FailingCase{"{\"tags\": [\"a\", null]}", "invalid type: null, expected a string at line 1 column 16"},
        FailingCase{"{\"tags\": \"a\"}", "invalid type: string \"a\", expected an array at line 1 column 10"},
        FailingCase{
            "{\"id\": 9223372036854775808}",
            "invalid value: integer `9223372036854775808` is outside the signed 64-bit range at line 1 column 8"},
        FailingCase{
            "{\"id\": -9223372036854775809}",
            "invalid value: integer `-9223372036854775809` is outside the signed 64-bit range at line 1 column 8"},
        FailingCase{"{\"id\": 1.0}",
                    "invalid type: floating-point number `1.0`, expected a signed 64-bit integer at line 1 column 8"},
        FailingCase{"{\"id\": 1e3}",
                    "invalid type: floating-point number `1e3`, expected a signed 64-bit integer at line 1 column 8"},
        FailingCase{"{\"id\": 01}", "invalid number: leading zero at line 1 column 8"},
        FailingCase{"{\"id\": }", "expected a JSON value at line 1 column 8"},
        FailingCase{"{\"id\": 1,}", "trailing comma at line 1 column 10"},
        FailingCase{"{\"id\": 1 \"name\": \"a\"}", "expected `,` or `}` at line 1 column 10"},
        FailingCase{"{\"id\" 1}", "expected `:` after the key at line 1 column 7"},
        FailingCase{"{id: 1}", "expected a key in double quotes at line 1 column 2"},
        FailingCase{"{\"name\": \"a", "unexpected end of input at line 1 column 12"},
        FailingCase{"{\"name\": \"a\tb\"}", "control character in a string: write it as an escape at line 1 column 12"},
        FailingCase{"{\"name\": \"\\x\"}", "invalid escape in a string at line 1 column 11"},
        FailingCase{"{\"name\": \"\\ud800\"}", "invalid \\u escape: lone surrogate at line 1 column 11"},
        FailingCase{"{} {}", "trailing characters at line 1 column 4"},
        FailingCase{"[null, null, null, null, null, null, null]",
                    "invalid length 7, expected struct SaveArgs with 8 elements at line 1 column 42"},
        FailingCase{"[null, null, null, null, null, null, null, null, null]",
                    "trailing characters at line 1 column 50"},
        // Blocks.
        FailingCase{"{\"blocks\": [5]}", "invalid type: integer `5`, expected struct Block at line 1 column 13"},
        FailingCase{"{\"blocks\": [{\"key\": \"a\", \"mode\": \"one\"}]}",
                    "missing field `options` at line 1 column 39"},
        FailingCase{"{\"blocks\": [{\"options\": []}]}", "missing field `key` at line 1 column 27"},
        FailingCase{"{\"blocks\": [{\"Key\": \"a\", \"mode\": \"one\", \"options\": []}]}",
                    "missing field `key` at line 1 column 54"},
        FailingCase{"{\"blocks\": [{\"key\": \"a\", \"key\": \"b\"}]}", "duplicate field `key` at line 1 column 26"},
        FailingCase{"{\"blocks\": [{\"key\": \"a\", \"mode\": \"One\", \"options\": []}]}",
                    "unknown variant `One`, expected one of `one`, `many`, `fixed` at line 1 column 34"},
        FailingCase{
            "{\"blocks\": [{\"key\": \"a\", \"mode\": 5, \"options\": []}]}",
            "invalid type: integer `5`, expected a mode name, one of `one`, `many`, `fixed` at line 1 column 34"},
        FailingCase{"{\"blocks\": [{\"key\": \"a\", \"mode\": null, \"options\": []}]}",
                    "invalid type: null, expected a mode name, one of `one`, `many`, `fixed` at line 1 column 34"},
        FailingCase{"{\"blocks\": [{\"key\": \"a\", \"mode\": {\"Many\": null}, \"options\": []}]}",
                    "unknown variant `Many`, expected one of `one`, `many`, `fixed` at line 1 column 35"},
        FailingCase{"{\"blocks\": [{\"key\": \"a\", \"mode\": \"one\", \"shared\": null, \"options\": []}]}",
                    "invalid type: null, expected a boolean at line 1 column 51"},
        FailingCase{"{\"blocks\": [{\"id\": 1, \"key\": \"a\", \"mode\": \"one\", \"options\": [{\"name\": \"n\"}]}]}",
                    "missing field `text` at line 1 column 74"},
        FailingCase{
            "{\"blocks\": [{\"key\": \"a\", \"mode\": \"one\", \"options\": [{\"text\": \"t\", \"name\": null}]}]}",
            "invalid type: null, expected a string at line 1 column 75"},
        FailingCase{"{\"blocks\": [[]]}",
                    "invalid length 1, expected struct Block with 5 elements at line 1 column 14"},
        FailingCase{"{\"blocks\": [[null, \"k\"]]}",
                    "invalid length 2, expected struct Block with 5 elements at line 1 column 23"},
        FailingCase{"{\"blocks\": [[null, \"k\", \"one\"]]}",
                    "invalid length 4, expected struct Block with 5 elements at line 1 column 30"},
        FailingCase{"{\"blocks\": [[null, \"k\", \"one\", false]]}",
                    "invalid length 4, expected struct Block with 5 elements at line 1 column 37"},
        FailingCase{"{\"blocks\": [[null, \"k\", \"one\", false, [], 1]]}", "trailing characters at line 1 column 43"},
        FailingCase{"{\"blocks\": [{\"key\": \"k\", \"mode\": \"one\", \"options\": [[null, \"n\"]]}]}",
                    "invalid length 2, expected struct BlockOption with 4 elements at line 1 column 63"},
        FailingCase{"{\"blocks\": [{\"key\": \"k\", \"mode\": \"one\", \"options\": [true]}]}",
                    "invalid type: boolean `true`, expected struct BlockOption at line 1 column 53"}));

// No key is required at this level, so an empty object is a valid argument.
TEST(SaveArgsReading, AnEmptyObjectGivesNothing) {
  const auto read = read_save_args("{}");
  ASSERT_TRUE(read.has_value()) << read.error();
  // The fields are optionals, so this asks whether each was given, not what it holds: a `flagged`
  // given as false would fail here.
  EXPECT_FALSE(read->id || read->bank || read->name || read->text || read->flagged || read->type || read->tags ||
               read->blocks);
}

// An explicit null and a left-out key give the same result. The array form still needs its eight
// elements when all are null, as seven are refused in the table above. The third text shows that
// white space around the value is accepted.
TEST(SaveArgsReading, NullMeansNotGivenInBothForms) {
  for (const char* text : {"{\"id\": null, \"bank\": null, \"name\": null, \"text\": null, \"flagged\": null, "
                           "\"type\": null, \"tags\": null, \"blocks\": null}",
                           "[null, null, null, null, null, null, null, null]", "\n  {}\n"}) {
    const auto read = read_save_args(text);
    // Printing the text tells which of the three inputs failed.
    ASSERT_TRUE(read.has_value()) << text << ": " << read.error();
    EXPECT_FALSE(read->id || read->bank || read->name || read->text || read->flagged || read->type || read->tags ||
                 read->blocks)
        << text;
  }
}

// Strings are decoded but otherwise kept as sent: the spaces around the name, the repeated tag "b"
// and the tag of one space all survive, so any trimming or removal of duplicates is not done by
// the reader.
TEST(SaveArgsReading, ReadsEveryFieldWithStringsDecoded) {
  // In raw string literals the backslashes reach the JSON reader untouched, so it is the reader
  // that decodes the escapes, not the compiler.
  const auto read =
      read_save_args(R"({"id": 9223372036854775807, "bank": "12", "name": " a\nb\u00e9\ud83d\ude00 ", "text": "x\/y",)"
                     R"( "flagged": true, "type": "", "tags": ["b", "a", "b", " "], "blocks": []})");
  ASSERT_TRUE(read.has_value()) << read.error();
  // The largest signed 64-bit value; one more is refused in the table above.
  EXPECT_EQ(read->id, 9223372036854775807);
  EXPECT_EQ(read->bank, "12");
  EXPECT_EQ(read->name, " a\nb\xC3\xA9\xF0\x9F\x98\x80 ");
  EXPECT_EQ(read->text, "x/y");
  EXPECT_EQ(read->flagged, true);
  // An empty string counts as given and differs from null.
  EXPECT_EQ(read->type, "");
  EXPECT_EQ(read->tags, (std::vector<std::string>{"b", "a", "b", " "}));
  // An empty array gives an empty list, whereas null gives no list; an optional without a value
  // would not compare equal here.
  EXPECT_EQ(read->blocks, std::vector<Block>{});
}

// Blocks are read less strictly than the top level. An unknown key such as `usedBy` is skipped
// with its nested value, even when it appears twice, while at the top level an unknown key is an
// error and a known block key given twice is one too.
TEST(SaveArgsReading, ReadsBlocksLeniently) {
  // The mode may be a name or an object with that name as its key and null as its value. Blocks
  // and options may also be arrays, and the two forms can be mixed: the second block is an object
  // whose option is an array.
  const auto read = read_save_args(R"({"blocks": [
    {"key": "tone", "usedBy": [1, {"x": [[]]}], "usedBy": null, "mode": "many", "options": [
      {"text": "warm"},
      {"id": 7, "name": "Cold", "text": "cold", "flagged": true, "extra": 1}]},
    {"id": null, "key": "k", "mode": {"fixed": null}, "shared": true, "options": [[null, "n", "t"]]},
    [3, "arr", "one", false, [[4, "", "x", true]]]]})");
  ASSERT_TRUE(read.has_value()) << read.error();
  // Left-out parts get defaults: no id, an empty option name, and false for `shared` and
  // `flagged`. The option [null, "n", "t"] may stop before `flagged`, but [null, "n"] is refused
  // because its text is missing.
  const std::vector<Block> expected{
      Block{.id = {},
            .key = "tone",
            .mode = BlockMode::Many,
            .shared = false,
            .options = {BlockOption{.id = {}, .name = "", .text = "warm", .flagged = false},
                        BlockOption{.id = 7, .name = "Cold", .text = "cold", .flagged = true}}},
      Block{.id = {},
            .key = "k",
            .mode = BlockMode::Fixed,
            .shared = true,
            .options = {BlockOption{.id = {}, .name = "n", .text = "t", .flagged = false}}},
      Block{.id = 3,
            .key = "arr",
            .mode = BlockMode::One,
            .shared = false,
            .options = {BlockOption{.id = 4, .name = "", .text = "x", .flagged = true}}},
  };
  EXPECT_EQ(read->blocks, expected);
}

// Elements carry no keys, so position alone decides the field: swapping `bank` and `name` in the
// reader would still parse, and only the values checked here would show it.
TEST(SaveArgsReading, ReadsTheArrayFormInDeclaredOrder) {
  const auto read = read_save_args(R"([5, "Work", "n", "t", false, "Code", ["x"], null])");
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(read->id, 5);
  EXPECT_EQ(read->bank, "Work");
  EXPECT_EQ(read->name, "n");
  EXPECT_EQ(read->text, "t");
  // Compares equal only if the optional holds false; a field that was not given would fail.
  EXPECT_EQ(read->flagged, false);
  EXPECT_EQ(read->type, "Code");
  EXPECT_EQ(read->tags, std::vector<std::string>{"x"});
  // The last element is null, which fills its place in the array without giving any blocks.
  EXPECT_FALSE(read->blocks);
}

// Skipping a value does not exempt it from the depth limit: 200 nested arrays under the unknown
// key "x" are refused, although the brackets are balanced and the value would be dropped.
TEST(SaveArgsReading, RefusesSkippedValuesNestedTooDeeply) {
  const std::string deep = "{\"blocks\": [{\"x\": " + std::string(200, '[') + std::string(200, ']') + "}]}";
  const auto read = read_save_args(deep);
  ASSERT_FALSE(read.has_value());
  // Only the start of the message is compared, so the exact depth and column at which reading
  // stops can change without breaking this test.
  EXPECT_TRUE(read.error().starts_with("nested too deeply at line 1 column ")) << read.error();
}

}  // namespace
}  // namespace qs
