/*
 * Checks the one-line form of a path: control characters and Unicode line breaks are escaped,
 * while quotes, backslashes, other UTF-8 text and invalid bytes pass through unchanged.
 */
#include "platform/shown_path.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace qs {
namespace {

struct ShownCase {
  std::string path;
  std::string shown;
};

// Test names show every byte outside printable ASCII as \xNN.
void PrintTo(const ShownCase& c, std::ostream* os) {
  static constexpr char kHex[] = "0123456789abcdef";
  // The unsigned type keeps the table index in range for bytes from 0x80 up: 0xC3 gives entries 12
  // and 3, printed as \xc3.
  for (unsigned char byte : c.path) {
    if (byte >= 0x20 && byte < 0x7F) {
      *os << static_cast<char>(byte);
    } else {
      *os << "\\x" << kHex[byte >> 4] << kHex[byte & 15];
    }
  }
}

class ShownPath : public testing::TestWithParam<ShownCase> {};

TEST_P(ShownPath, IsOneLine) { EXPECT_EQ(shown_path(GetParam().path), GetParam().shown); }

// The explicit length of 6 keeps the NUL byte, which would otherwise end the string after "/a". In
// the last case 0xC3 lacks its second byte, and the newline after it must still be escaped.
INSTANTIATE_TEST_SUITE_P(Paths, ShownPath,
                         testing::Values(ShownCase{"/home/ann/My \"prompts\" $x 'y' \\z/library.sqlite3",
                                                   "/home/ann/My \"prompts\" $x 'y' \\z/library.sqlite3"},
                                         ShownCase{"/tmp/caf\xC3\xA9/\xE2\x80\x8B.md",
                                                   "/tmp/caf\xC3\xA9/\xE2\x80\x8B.md"},
                                         ShownCase{"", ""}, ShownCase{"/a\nb/c\r\td", "/a\\nb/c\\r\\td"},
                                         ShownCase{std::string("/a\0b\x1b\x7f", 6), "/a\\u0000b\\u001b\\u007f"},
                                         ShownCase{"/a\xC2\x85\xE2\x80\xA8\xE2\x80\xA9", "/a\\u0085\\u2028\\u2029"},
                                         ShownCase{"/bad\xFF\xC3\n", "/bad\xFF\xC3\\n"}));

}  // namespace
}  // namespace qs
