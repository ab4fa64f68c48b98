#include "shell/core/page_response.h"

#include <gtest/gtest.h>

#include "page_table.h"
#include "shell/core/app_context.h"

namespace qs {
namespace {

constexpr std::string_view kPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:; connect-src ipc://localhost; "
    "object-src 'none'; base-uri 'none'; frame-src 'none'";
constexpr std::string_view kHash = "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='";
constexpr std::string_view kServedPolicy =
    "default-src 'self'; script-src 'self' 'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='; "
    "style-src 'self'; img-src 'self' data:; connect-src ipc://localhost; object-src 'none'; base-uri 'none'; "
    "frame-src 'none'";

const PageTable& table() {
  static const PageTable t(
      {
          {"/index.html", "<!doctype html><title>page</title>"},
          {"/about.html", "<p>about</p>"},
          {"/docs/index.html", "<p>docs</p>"},
          {"/assets/app.js", "console.log(1);"},
          {"/assets/app.css", "body{}"},
          {"/assets/font.woff2", std::string("wOF2\0\1\0\0", 8)},
          {"/assets/data.bin", "raw"},
          {"/assets/broken.js", "lost();", true},
      },
      {std::string(kHash)});
  return t;
}

struct LookupCase {
  std::string requested;
  std::string body;
  std::string content_type;
  bool with_policy;
  friend void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.requested; }
};

class PageLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(PageLookup, TriesThePathThenHtmlThenIndexThenThePage) {
  const LookupCase& c = GetParam();
  const PageResponse response = page_response(table().assets(), kPolicy, c.requested);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, c.body);
  EXPECT_EQ(response.content_type, c.content_type);
  if (c.with_policy) {
    EXPECT_EQ(response.content_security_policy, kServedPolicy);
  } else {
    EXPECT_EQ(response.content_security_policy, std::nullopt);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageLookup,
    testing::Values(LookupCase{"/index.html", "<!doctype html><title>page</title>", "text/html", true},
                    LookupCase{"/", "<!doctype html><title>page</title>", "text/html", true},
                    LookupCase{"/manage", "<!doctype html><title>page</title>", "text/html", true},
                    LookupCase{"/about", "<p>about</p>", "text/html", true},
                    LookupCase{"/docs", "<p>docs</p>", "text/html", true},
                    LookupCase{"/assets/app.js", "console.log(1);", "text/javascript", false},
                    LookupCase{"/assets/app.css", "body{}", "text/css", false},
                    LookupCase{"/assets/font.woff2", std::string("wOF2\0\1\0\0", 8), "application/font-woff", false},
                    LookupCase{"/assets/data.bin", "raw", "application/octet-stream", false},
                    // A stream that does not decompress counts as a missing file.
                    LookupCase{"/assets/broken.js", "<!doctype html><title>page</title>", "text/html", true},
                    LookupCase{"/ASSETS/app.js", "<!doctype html><title>page</title>", "text/html", true}));

TEST(PageResponse, IsNotFoundWithoutThePage) {
  const PageTable empty({{"/assets/app.js", "x"}}, {});
  const PageResponse response = page_response(empty.assets(), kPolicy, "/");
  EXPECT_EQ(response.status, 404);
  EXPECT_EQ(response.content_security_policy, std::nullopt);
}

TEST(PageFile, AnswersNothingForAnUnknownOrBrokenFile) {
  EXPECT_EQ(page_file(table().assets(), "/assets/app.js"), "console.log(1);");
  EXPECT_EQ(page_file(table().assets(), "/nothing"), std::nullopt);
  EXPECT_EQ(page_file(table().assets(), "/assets/broken.js"), std::nullopt);
  EXPECT_EQ(page_file(PageAssets{}, "/index.html"), std::nullopt);
}

TEST(ContentType, ComesFromTheBytesBeforeTheExtension) {
  EXPECT_EQ(content_type_for("/x.js", "wOF2...."), "application/font-woff");
  EXPECT_EQ(content_type_for("/x.woff2", "not a font"), "application/octet-stream");
  EXPECT_EQ(content_type_for("/page.html", "<p>"), "text/html");
}

TEST(ScriptSources, AreAddedToScriptSrcOnly) {
  const std::string_view sources[] = {"'sha256-a'", "'sha256-b'"};
  EXPECT_EQ(policy_with_script_sources("default-src 'self'; script-src 'self'; style-src 'self'", sources),
            "default-src 'self'; script-src 'self' 'sha256-a' 'sha256-b'; style-src 'self'");
  EXPECT_EQ(policy_with_script_sources("script-src-elem 'self'; img-src data:", sources),
            "script-src-elem 'self'; img-src data:");
  EXPECT_EQ(policy_with_script_sources("script-src 'self'", {}), "script-src 'self'");
}

TEST(ConfiguredPolicy, HasItsEightDirectivesInOrder) {
  EXPECT_EQ(build_app_context(PageAssets{}).config.content_security_policy, kPolicy);
}

}  // namespace
}  // namespace qs
