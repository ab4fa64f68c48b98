#include "composition/unicode_text.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

TEST(UnicodeText, TrimsExactlyTheWhiteSpaceProperty) {
  struct Case {
    std::string text;
    std::string trimmed;
  };
  const Case cases[] = {
      {" \t\n\v\f\r a b \r\n", "a b"},
      {"\xC2\x85name\xC2\xA0", "name"},                                        // U+0085, U+00A0
      {"\xE1\x9A\x80x\xE2\x80\x8A", "x"},                                      // U+1680, U+200A
      {"\xE2\x80\xA8x\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\x9F\xE3\x80\x80", "x"},  // U+2028 U+2029 U+202F U+205F U+3000
      {"\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},                                      // U+FEFF stays
      {"\xE2\x80\x8Bx\xE2\x80\x8B", "\xE2\x80\x8Bx\xE2\x80\x8B"},              // U+200B stays
      {"\xE1\xA0\x8Ex", "\xE1\xA0\x8Ex"},                                      // U+180E stays
      {"   ", ""},
      {"", ""},
      {" \xFF ", "\xFF"},                     // an ill-formed byte is not white space
      {"x \xC2\xA0 \t", "x"},                 // white space of both kinds at the end
      {"\xC3\xA9 \xE3\x80\x80", "\xC3\xA9"},  // é, then U+3000
      {"a\xE2\x80 ", "a\xE2\x80"},            // a truncated sequence before a space
      {"\xE2\x80\x8A\xFF\xC2\x85", "\xFF"},   // U+200A, an ill-formed byte, U+0085
      {"\xC2\xA0\xC2\x85", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trim(c.text), c.trimmed) << c.text;
    EXPECT_EQ(is_blank(c.text), c.trimmed.empty()) << c.text;
  }
}

TEST(UnicodeText, CountsCodePoints) {
  EXPECT_EQ(code_point_count("abc"), 3u);
  EXPECT_EQ(code_point_count("\xC3\xA9\xC3\xA9"), 2u);
  EXPECT_EQ(code_point_count("\xF0\x9F\x98\x80"), 1u);
  EXPECT_EQ(code_point_count("\xE2\x82"), 1u);  // a truncated sequence counts once
}

TEST(UnicodeText, LowerCasesWithTheRootLocale) {
  EXPECT_EQ(to_lower("ABC xyz"), "abc xyz");
  EXPECT_EQ(to_lower("Stra\xC3\x9F"
                     "E"),
            "stra\xC3\x9F"
            "e");                                                                               // ß is not folded
  EXPECT_EQ(to_lower("\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3"), "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82");  // final sigma
  EXPECT_EQ(to_lower("\xCE\xA3\xCE\x91"), "\xCF\x83\xCE\xB1");                                  // sigma not final
  EXPECT_EQ(to_lower("\xC4\xB0"), "i\xCC\x87");                                                 // U+0130 becomes two
  EXPECT_EQ(to_lower("I"), "i");                                                                // no Turkish rule
}

TEST(UnicodeText, FoldsOnlyAsciiLettersForNocase) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  const Case cases[] = {
      {"Tag [1]", "tAG [1]", true}, {"", "", true},
      {"tag", "tags", false},       {"\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9", false},  // É and é differ
      {"\xE2\x84\xAA", "k", false},  // the Kelvin sign is no letter K
      {"@[", "`{", false},           // the bytes beside A-Z stay
  };
  for (const Case& c : cases) EXPECT_EQ(equal_ignoring_ascii_case(c.a, c.b), c.equal) << c.a << " / " << c.b;
  EXPECT_TRUE(is_ascii("plain text\x7F"));
  EXPECT_FALSE(is_ascii("caf\xC3\xA9"));
}

TEST(UnicodeText, ReplacesIllFormedSequences) {
  EXPECT_TRUE(is_valid_utf8("caf\xC3\xA9"));
  EXPECT_FALSE(is_valid_utf8("\xC3"));
  EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));  // a surrogate
  EXPECT_EQ(to_valid_utf8("a\xFF"
                          "b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(to_valid_utf8("a\xE2\x82"), "a\xEF\xBF\xBD");
  EXPECT_EQ(to_valid_utf8("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace qs
