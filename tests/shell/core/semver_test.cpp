#include "shell/core/semver.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

TEST(VersionText, AddsPreReleaseAndBuild) {
  EXPECT_EQ(version_text({1, 14, 0, "", ""}), "1.14.0");
  EXPECT_EQ(version_text({2, 0, 1, "beta.2", ""}), "2.0.1-beta.2");
  EXPECT_EQ(version_text({2, 0, 1, "rc.1", "7f3a"}), "2.0.1-rc.1+7f3a");
  EXPECT_EQ(version_text({0, 1, 0, "", "local"}), "0.1.0+local");
}

TEST(ParseVersion, ReadsWhatVersionTextWrites) {
  for (const char* text : {"1.14.0", "0.0.0", "2.0.1-beta.2", "2.0.1-rc.1+7f3a", "0.1.0+local", "1.0.0-0.3.7",
                           "1.0.0-x-y.z--", "10.20.30+build.01"}) {
    const auto version = parse_version(text);
    ASSERT_TRUE(version) << text;
    EXPECT_EQ(version_text(*version), text);
  }
}

TEST(ParseVersion, RefusesWhatIsNoSemanticVersion) {
  for (const char* text :
       {"", "1", "1.14", "1.14.0.1", "v1.14.0", " 1.14.0", "1.14.0 ", "01.14.0", "1.014.0", "1.14.-1", "1.14.x",
        "1.14.0-", "1.14.0+", "1.14.0-beta..1", "1.14.0-01", "1.14.0-é", "1.14.0+a+b", "99999999999.0.0"}) {
    EXPECT_FALSE(parse_version(text)) << text;
  }
}

// Each version comes before the next one.
TEST(VersionLess, FollowsSemanticVersionPrecedence) {
  const char* ordered[] = {"1.0.0-alpha",  "1.0.0-alpha.1", "1.0.0-alpha.beta",
                           "1.0.0-beta",   "1.0.0-beta.2",  "1.0.0-beta.11",
                           "1.0.0-rc.1",   "1.0.0",         "1.0.1",
                           "1.9.0",        "1.10.0",        "1.14.0",
                           "1.14.1-alpha", "1.15.0",        "2.0.0"};
  for (std::size_t i = 0; i + 1 < std::size(ordered); ++i) {
    const SemVer a = *parse_version(ordered[i]), b = *parse_version(ordered[i + 1]);
    EXPECT_TRUE(version_less(a, b)) << ordered[i] << " < " << ordered[i + 1];
    EXPECT_FALSE(version_less(b, a)) << ordered[i + 1] << " < " << ordered[i];
  }
  EXPECT_FALSE(version_less(*parse_version("1.14.0"), *parse_version("1.14.0+other")));
  EXPECT_FALSE(version_less(*parse_version("1.14.0+other"), *parse_version("1.14.0")));
}

}  // namespace
}  // namespace qs
