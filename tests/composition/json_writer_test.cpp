#include "composition/json_writer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace qs {
namespace {

std::string json_string(std::string_view text) {
  std::string out;
  write_json_string(out, text);
  return out;
}

TEST(JsonWriter, EscapesExactlyTheJsonSpecials) {
  const struct {
    std::string_view text;
    std::string_view written;
  } cases[] = {
      {"say \"hi\"", R"("say \"hi\"")"},
      {"a\\b", R"("a\\b")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {"\x01", R"("\u0001")"},
      {"\x0b\x1f", R"("\u000b\u001f")"},
      {std::string_view("\0", 1), R"("\u0000")"},
      {"\x7f", "\"\x7f\""},
      {"a/b", R"("a/b")"},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80", "\"caf\xC3\xA9 \xF0\x9F\x98\x80\""},
      {"", R"("")"},
  };
  for (const auto& c : cases) EXPECT_EQ(json_string(c.text), c.written) << c.written;
}

TEST(JsonWriter, ReplacesIllFormedUtf8) {
  const struct {
    std::string_view text;
    std::string_view written;
  } cases[] = {
      {"a\xFF"
       "b",
       "\"a\xEF\xBF\xBD"
       "b\""},
      {"\xE2\x82", "\"\xEF\xBF\xBD\""},                              // cut short: one replacement
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // a surrogate
      {"\xC0\xAF\"", "\"\xEF\xBF\xBD\xEF\xBF\xBD\\\"\""},            // overlong, then an escape
  };
  for (const auto& c : cases) EXPECT_EQ(json_string(c.text), c.written);
  EXPECT_TRUE(nlohmann::json::accept(json_string("x\xF5\x80y")));
}

// Plain text is passed over in runs: a special byte is found wherever it stands in a long text.
TEST(JsonWriter, FindsSpecialsAnywhereInALongText) {
  const std::string_view plain = "abcdefghijklmnopqrstuvwxyz";
  const std::string_view specials[] = {"\"",   "\\",       std::string_view("\0", 1), "\x1f",
                                       "\x7f", "\xC3\xA9", "\xF0\x9F\x98\x80",        "\xFF"};
  for (const std::string_view special : specials) {
    const std::string alone = json_string(special);  // with its quotation marks
    for (std::size_t at = 0; at <= 20; ++at) {
      std::string text(plain.substr(0, at));
      text.append(special).append(plain.substr(at));
      std::string written(alone);
      written.insert(1, plain.substr(0, at));
      written.insert(written.size() - 1, plain.substr(at));
      EXPECT_EQ(json_string(text), written) << alone << " at " << at;
    }
  }
}

TEST(JsonWriter, EveryAsciiCharacterRoundTrips) {
  std::string text;
  for (int c = 0; c < 128; ++c) text.push_back(static_cast<char>(c));
  EXPECT_EQ(nlohmann::json::parse(json_string(text)).get<std::string>(), text);
}

TEST(JsonWriter, ObjectsSeparateTheirMembersAndWriteWholeIntegers) {
  std::string out;
  JsonObjectWriter object(out);
  object.int_field("min", std::numeric_limits<std::int64_t>::min());
  object.int_field("max", std::numeric_limits<std::int64_t>::max());
  object.int_field("neg", -7);
  object.int_field("zero", 0);
  object.optional_int_field("none", std::nullopt);
  object.int_list_field("ids", std::vector<std::int64_t>{-1, 0, 12});
  object.text_list_field("texts", std::vector<std::string>{"a", "\"b\""});
  object.bool_field("yes", true);
  object.bool_field("no", false);
  object.int_list_field("empty", {});
  object.close();
  EXPECT_EQ(out, R"({"min":-9223372036854775808,"max":9223372036854775807,"neg":-7,"zero":0,"none":null,)"
                 R"("ids":[-1,0,12],"texts":["a","\"b\""],"yes":true,"no":false,"empty":[]})");
}

TEST(JsonWriter, KeepsIllFormedUtf8WhenAsked) {
  std::string out;
  write_json_string(out, "a\xFF\xC3\"\n", IllFormedUtf8::Keep);
  EXPECT_EQ(out, "\"a\xFF\xC3\\\"\\n\"");
}

TEST(JsonWriter, NestsObjectsAndArrays) {
  std::string out;
  JsonArrayWriter array(out);
  JsonObjectWriter object(array.item());
  object.text_field("a", "x");
  object.close();
  JsonObjectWriter empty(array.item());
  empty.close();
  JsonArrayWriter inner(array.item());
  inner.item().append("1");
  inner.close();
  array.close();
  EXPECT_EQ(out, R"([{"a":"x"},{},[1]])");
}

// A frame left while an exception unwinds must not append: that could throw again.
TEST(JsonWriter, AFrameThatIsNotClosedWritesNothingMore) {
  std::string out;
  {
    JsonObjectWriter object(out);
    JsonArrayWriter array(object.key("a"));
    array.item().append("1");
  }
  EXPECT_EQ(out, R"({"a":[1)");
}

}  // namespace
}  // namespace qs
