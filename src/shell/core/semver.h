// Semantic versions: the program's own and the ones an update feed offers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qs {

struct SemVer {
  int major = 0;
  int minor = 0;
  int patch = 0;
  std::string pre;    // without the "-"; empty when there is none
  std::string build;  // without the "+"; empty when there is none
};

// "major.minor.patch", then "-pre" and "+build" where the version has them.
std::string version_text(const SemVer& version);

// The whole text as a semantic version: numbers without leading zeros, identifiers of ASCII
// letters, digits and "-"; nothing when it is not one.
std::optional<SemVer> parse_version(std::string_view text);

// True when `a` comes before `b` in semantic-version precedence: a pre-release comes before its
// release, and the build part plays no part.
bool version_less(const SemVer& a, const SemVer& b);

}  // namespace qs
