// The program's own page table, as the build embedded it.
#include <gtest/gtest.h>
#include <sodium.h>

#include <regex>

#include "shell/core/app_context.h"
#include "shell/core/embedded_page_assets.h"
#include "shell/core/page_response.h"

namespace qs {
namespace {

std::string sha256_source(const std::string& bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  char base64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(base64, sizeof base64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(base64) + "'";
}

std::string first_match(const std::string& text, const std::string& pattern) {
  std::smatch found;
  return std::regex_search(text, found, std::regex(pattern)) ? found[1].str() : std::string();
}

class EmbeddedPage : public testing::Test {
 protected:
  const AppContext context = build_app_context(embedded_page_assets());
  PageResponse get(const std::string& path) const {
    return page_response(context.page_assets, context.config.content_security_policy, path);
  }
};

TEST_F(EmbeddedPage, ListsTheHashOfTheScriptItServes) {
  const PageResponse page = get("/index.html");
  ASSERT_EQ(page.status, 200);
  const std::string script = first_match(page.body, R"(<script[^>]*src="([^"]+)\")");
  ASSERT_FALSE(script.empty());
  const PageResponse served = get(script);
  EXPECT_EQ(served.content_type, "text/javascript");
  const std::string hash = sha256_source(served.body);
  EXPECT_EQ(hash.size(), 53u);
  EXPECT_EQ(
      page.content_security_policy,
      "default-src 'self'; script-src 'self' " + hash +
          "; style-src 'self'; img-src 'self' data:; connect-src ipc://localhost; object-src 'none'; base-uri 'none'; "
          "frame-src 'none'");
}

TEST_F(EmbeddedPage, ServesTheStylesheetAndItsFontsAsStored) {
  const std::string stylesheet = first_match(get("/").body, R"(<link[^>]*href="([^"]+\.css)\")");
  ASSERT_FALSE(stylesheet.empty());
  const PageResponse css = get(stylesheet);
  EXPECT_EQ(css.content_type, "text/css");
  const std::string font = first_match(css.body, R"(url\(([^)]+\.woff2)\))");
  ASSERT_FALSE(font.empty());
  const PageResponse woff2 = get(font);
  EXPECT_EQ(woff2.content_type, "application/font-woff");
  EXPECT_TRUE(woff2.body.starts_with("wOF2"));
}

}  // namespace
}  // namespace qs
