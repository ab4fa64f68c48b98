#include "composition/block_keys.h"

#include "composition/unicode_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace qs {
namespace {

std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out.append(piece);
  return out;
}

// GCC 12 at -O3 reports a false overlap in `"literal" + std::string` (its bug 105651).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
TEST(BlockKeys, ValidKeys) {
  struct Case {
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"name", true},
      {"  Client name  ", true},
      {"", false},
      {" \t ", false},
      {repeat("a", 40), true},
      {repeat("a", 41), false},
      {repeat("\xC3\xA9", 40), true},  // 40 times "é", 80 bytes
      {repeat("\xC3\xA9", 41), false},
      {" " + repeat("a", 40) + " ", true},  // trimmed before counting
      {"a{b", false},
      {"a}b", false},
      {"a\nb", false},
      {"a\rb", false},
      {"\nname\r\n", true},  // line breaks at the ends are trimmed away
      {"a\tb\x01", true},
      {"\xC2\x85name\xC2\x85", true},  // U+0085 is trimmed
      {"\xC2\x85", false},
      {"\xEF\xBB\xBF", true},  // U+FEFF is not white space
      {"\xE2\x80\x8B", true},  // nor is U+200B
  };
  for (const Case& c : cases) EXPECT_EQ(is_valid_block_key(c.text), c.valid) << c.text;
}
#pragma GCC diagnostic pop

TEST(BlockKeys, KeysEqual) {
  struct Case {
    std::string a;
    std::string b;
    bool equal;
  };
  const Case cases[] = {
      {" Client ", "CLIENT", true},
      {"client", "clients", false},
      {"", "  ", true},
      {"Stra\xC3\x9F"
       "e",
       "strasse", false},                                                               // ß is not folded
      {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82", true},   // ΟΔΟΣ, οδος
      {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x83", false},  // ΟΔΟΣ, οδοσ
      {"\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\xA9", true},                                 // Été, éTé
      {"\xE2\x84\xAA", "k", true},                                                      // Kelvin sign lower-cases to k
      {"\xC2\x85key\xE3\x80\x80", "KEY", true},                                         // U+0085 and U+3000 trimmed
      {"\xEF\xBB\xBFkey", "key", false},                                                // U+FEFF kept
      {"key\xE2\x80\x8B", "key", false},                                                // U+200B kept
      {"a b", "a  b", false},
      {"Dark\xE2\x84\xAA", "darkk", true},  // Kelvin after an ASCII prefix
      {"size \xC3\xA9", "SIZE \xC3\x89", true},
      {"size \xC3\xA9", "size e", false},
      {"ab", "ab\xC3\xA9", false},
      {"\xC4\xB0", "i\xCC\x87", true},  // U+0130 lower-cases to two
  };
  for (const Case& c : cases) {
    EXPECT_EQ(block_keys_equal(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(block_keys_equal(c.b, c.a), c.equal) << c.b << " / " << c.a;
    EXPECT_EQ(fold_block_key(c.a) == fold_block_key(c.b), c.equal) << c.a << " / " << c.b;
  }
}

// Key comparison skips lower-casing when an ASCII key meets a non-ASCII one, which holds only
// while the Kelvin sign is the one character outside ASCII that lower-cases to ASCII alone.
TEST(BlockKeys, OnlyTheKelvinSignLowerCasesToAscii) {
  std::vector<char32_t> found;
  for (char32_t cp = 0x80; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::string text;
    append_utf8(text, cp);
    const std::string lower = to_lower(text);
    if (std::ranges::all_of(lower, [](char c) { return static_cast<unsigned char>(c) < 0x80; })) found.push_back(cp);
  }
  EXPECT_EQ(found, std::vector<char32_t>{0x212A});
}

TEST(BlockKeys, ScansMarkers) {
  struct Case {
    std::string text;
    std::vector<Marker> markers;
  };
  const Case cases[] = {
      {"{{a {{b}}", {{"b", 4, 9}}},
      {"{{{b}}}", {}},
      {"{{{{b}}", {{"b", 2, 7}}},
      {"{{a}}}", {{"a", 0, 5}}},
      {"{{a}b}}", {}},
      {"{{}}", {}},
      {"{{   }}", {}},
      {"{{a}} then {{b", {{"a", 0, 5}}},
      {"{{  Client name  }}", {{"Client name", 0, 19}}},
      {"{{a\nb}}", {}},
      {"{{\nname\n}}", {{"name", 0, 10}}},
      {"{{" + repeat("x", 40) + "}}", {{repeat("x", 40), 0, 44}}},
      {"{{" + repeat("x", 41) + "}}", {}},
      {"{{" + repeat("\xC3\xA9", 40) + "}}", {{repeat("\xC3\xA9", 40), 0, 84}}},
      {"Hi {{a}}, {{ b }}{{c}}.", {{"a", 3, 8}, {"b", 10, 17}, {"c", 17, 22}}},
      {"{{\xC2\x85x\xEF\xBB\xBF}}", {{"x\xEF\xBB\xBF", 0, 10}}},
      {"no markers", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(scan_markers(c.text), c.markers) << c.text;
}

TEST(BlockKeys, ScanFindsTheKeyAfterALongRunOfBraces) {
  const std::string text = repeat("{", 100001) + "b}}" + repeat("{{x}", 50000) + "}";
  const std::vector<Marker> expected = {{"b", 99999, 100004}, {"x", 300000, 300005}};
  EXPECT_EQ(scan_markers(text), expected);
}

// The scan as plainly stated: on a rejected stretch, go on right after its opening braces.
std::vector<Marker> reference_scan(std::string_view text) {
  std::vector<Marker> markers;
  std::size_t p = 0;
  while (true) {
    const std::size_t s = text.find("{{", p);
    if (s == std::string_view::npos) break;
    const std::size_t e = text.find("}}", s + 2);
    if (e == std::string_view::npos) break;
    const std::string_view inner = text.substr(s + 2, e - s - 2);
    if (is_valid_block_key(inner)) {
      markers.push_back({std::string(trim(inner)), s, e + 2});
      p = e + 2;
    } else {
      p = s + 2;
    }
  }
  return markers;
}

// Every text of up to seven pieces from a brace-heavy alphabet.
TEST(BlockKeys, ScanMatchesThePlainScanOnEveryShortText) {
  const std::string_view pieces[] = {"{", "}", "a", " ", "\n"};
  std::vector<std::size_t> digits;
  for (std::size_t length = 0; length <= 7; ++length) {
    digits.assign(length, 0);
    while (true) {
      std::string text;
      for (const std::size_t d : digits) text.append(pieces[d]);
      ASSERT_EQ(scan_markers(text), reference_scan(text)) << text;
      std::size_t i = 0;
      while (i < length && ++digits[i] == std::size(pieces)) digits[i++] = 0;
      if (i == length) break;
    }
  }
}

TEST(BlockKeys, MarkerKeysKeepTheFirstSpelling) {
  using Keys = std::vector<std::string>;
  EXPECT_EQ(marker_keys("{{Name}} {{ name }} {{NAME}} {{other}}"), (Keys{"Name", "other"}));
  EXPECT_EQ(marker_keys("{{\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82}} {{\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3}}"),
            (Keys{"\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"}));
  EXPECT_EQ(marker_keys("{{a}b}} {{}}"), Keys{});
}

// Distinct keys as plainly stated: each marker's key against every key kept so far.
std::vector<std::string> reference_marker_keys(std::string_view text) {
  std::vector<std::string> keys;
  for (const Marker& marker : scan_markers(text)) {
    const bool known = std::ranges::any_of(keys, [&](const std::string& k) { return block_keys_equal(k, marker.key); });
    if (!known) keys.push_back(marker.key);
  }
  return keys;
}

// Random texts of markers whose keys differ in letter case and white space, or in characters
// whose lower-cased forms meet (the Kelvin sign and "k", capital and final sigma, dotted capital
// I), among stray braces.
TEST(BlockKeys, MarkerKeysMatchThePlainComparisonOnRandomTexts) {
  const std::string_view key_pieces[] = {"a",        "A",        "k", "K",        "\xE2\x84\xAA", "\xCE\xA3",
                                         "\xCF\x82", "\xCF\x83", "I", "\xC4\xB0", "i\xCC\x87",    " "};
  const std::string_view around[] = {"", " ", "\n", "\xC2\xA0"};
  const std::string_view between[] = {" ", "{{", "}}", "x\n", "{", "}"};
  std::mt19937 random(18);
  const auto pick = [&](const auto& pieces) {
    return pieces[std::uniform_int_distribution<std::size_t>(0, std::size(pieces) - 1)(random)];
  };
  std::size_t markers = 0;
  std::size_t keys = 0;
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    for (int item = std::uniform_int_distribution<int>(0, 30)(random); item > 0; --item) {
      text.append("{{").append(pick(around));
      for (int i = std::uniform_int_distribution<int>(1, 2)(random); i > 0; --i) text.append(pick(key_pieces));
      text.append(pick(around)).append("}}").append(pick(between));
    }
    const std::vector<std::string> found = marker_keys(text);
    ASSERT_EQ(found, reference_marker_keys(text)) << text;
    markers += scan_markers(text).size();
    keys += found.size();
  }
  // A quarter of the markers and more repeat an earlier key.
  EXPECT_GT(4 * (markers - keys), markers);
}

TEST(BlockKeys, RewritesMarkersOfOneKey) {
  struct Case {
    std::string text;
    std::string old_key;
    std::string new_key;
    std::string result;
  };
  const Case cases[] = {
      {"Hi {{ name }}, {{NAME}} and {{other}}", "Name", "client", "Hi {{client}}, {{client}} and {{other}}"},
      {"{{a {{name}}", "name", "b", "{{a {{b}}"},
      {"{{ other }} {{a}b}} {{name", "name", "b", "{{ other }} {{a}b}} {{name"},
      {"{{\nname\n}}!", " NAME ", "x y", "{{x y}}!"},
      {"", "name", "b", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(rewrite_marker_key(c.text, c.old_key, c.new_key), c.result) << c.text;
}

}  // namespace
}  // namespace qs
