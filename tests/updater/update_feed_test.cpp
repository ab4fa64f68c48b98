#include "updater/update_feed.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

TEST(UpdateFeed, ReadsTheVersionNotesAndLinuxPackage) {
  const auto feed = read_update_feed(R"({"version": "1.15.0-rc.1", "notes": "Faster search.\nFewer clicks.",
      "platforms": {"windows-x86_64": {"url": "https://x/q.exe", "signature": "w"},
                    "linux-x86_64": {"url": "https://x/q", "signature": "s"}}})");
  ASSERT_TRUE(feed) << feed.error();
  EXPECT_EQ(version_text(feed->version), "1.15.0-rc.1");
  EXPECT_EQ(feed->notes, "Faster search.\nFewer clicks.");
  EXPECT_EQ(feed->package_url, "https://x/q");
  EXPECT_EQ(feed->signature, "s");

  for (const char* notes : {"", R"("notes": null,)"}) {
    const auto without = read_update_feed(std::string("{") + notes +
                                          R"("version": "2.0.0", "platforms": {"linux-x86_64": {"url": "u",
                                             "signature": "s"}}})");
    ASSERT_TRUE(without) << without.error();
    EXPECT_EQ(without->notes, std::nullopt);
  }
}

struct BadFeed {
  const char* text;
  const char* error;
};

class BadUpdateFeed : public testing::TestWithParam<BadFeed> {};

TEST_P(BadUpdateFeed, FailsWithAClearText) {
  const auto feed = read_update_feed(GetParam().text);
  ASSERT_FALSE(feed);
  EXPECT_EQ(feed.error(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Feeds, BadUpdateFeed,
    testing::Values(
        BadFeed{"<html>Not here</html>", "The update feed is not valid JSON."},
        BadFeed{"", "The update feed is not valid JSON."}, BadFeed{"[1]", "The update feed is not a JSON object."},
        BadFeed{R"({"platforms": {}})", "The update feed lacks the field \"version\"."},
        BadFeed{R"({"version": 2})", "The update feed's field \"version\" is not a string."},
        BadFeed{R"({"version": "2"})", "The update feed's version \"2\" is not a semantic version."},
        BadFeed{R"({"version": "2.0.0", "notes": 5})", "The update feed's field \"notes\" is not a string."},
        BadFeed{R"({"version": "2.0.0"})", "The update feed lacks the field \"platforms\"."},
        BadFeed{R"({"version": "2.0.0", "platforms": []})", "The update feed's field \"platforms\" is not an object."},
        BadFeed{R"({"version": "2.0.0", "platforms": {"windows-x86_64": {}}})",
                "The update feed lacks the field \"platforms.linux-x86_64\"."},
        BadFeed{R"({"version": "2.0.0", "platforms": {"linux-x86_64": {"signature": "s"}}})",
                "The update feed lacks the field \"platforms.linux-x86_64.url\"."},
        BadFeed{R"({"version": "2.0.0", "platforms": {"linux-x86_64": {"url": "u", "signature": null}}})",
                "The update feed's field \"platforms.linux-x86_64.signature\" is not a string."}));

}  // namespace
}  // namespace qs
