/*
 * Holds the built application context to fixed values: its identity, its single window, its update
 * feed with the signing key, and its icon. All tests read one context, built without page content
 * on first use and never changed, so they can run in any order. The key is decoded with libsodium
 * to look inside it, and the icon is sampled at three pixels.
 */
#include "shell/core/app_context.h"

#include <gtest/gtest.h>
#include <sodium.h>

namespace qs {
namespace {

const AppContext& context() {
  static const AppContext c = build_app_context(PageAssets{});
  return c;
}

TEST(AppContext, CarriesTheIdentity) {
  EXPECT_EQ(context().config.product_name, "quillstacks");
  EXPECT_EQ(version_text(context().config.version), "1.14.0");
  EXPECT_EQ(context().config.identifier, "local.quillstack");
  EXPECT_EQ(context().package.name, "quillstacks");
  EXPECT_EQ(context().package.description, "Private desktop prompt library");
  EXPECT_TRUE(context().package.authors.empty());
}

TEST(AppContext, HasTheOneWindowMain) {
  // An assertion, so that the test ends before element 0 of an empty list is read.
  ASSERT_EQ(context().config.windows.size(), 1u);
  const WindowConfig& w = context().config.windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.page, "index.html");
  EXPECT_EQ(w.title, "quillstacks");
  EXPECT_EQ(std::make_pair(w.width, w.height), std::make_pair(420, 800));
  EXPECT_EQ(std::make_pair(w.min_width, w.min_height), std::make_pair(320, 460));
  // A failure here tells only that one of the six flags is off, not which one.
  EXPECT_TRUE(w.resizable && w.closable && w.transparent && w.always_on_top && w.skip_taskbar && w.visible);
  EXPECT_FALSE(w.maximizable || w.minimizable || w.decorations || w.zoom_hotkeys);
  EXPECT_EQ(w.background.alpha, 0);
  EXPECT_EQ(w.theme, WindowTheme::Light);
}

TEST(AppContext, HasTheUpdateFeedAndItsMinisignKey) {
  ASSERT_EQ(context().config.updater.endpoints.size(), 1u);
  const std::string& feed = context().config.updater.endpoints[0];
  EXPECT_TRUE(feed.starts_with("https://"));
  EXPECT_TRUE(feed.ends_with("/updates/latest.json"));
  const std::string& key = context().config.updater.public_key;
  // 152 Base64 characters are 38 groups of four, so at most 114 bytes come out and a buffer of the
  // key's own size is ample.
  ASSERT_EQ(key.size(), 152u);
  std::string file(key.size(), '\0');
  std::size_t length = 0;
  // With no end pointer given, libsodium fails unless the whole text is decoded, so stray
  // characters after the key fail the test.
  ASSERT_EQ(sodium_base642bin(reinterpret_cast<unsigned char*>(file.data()), file.size(), key.data(), key.size(),
                              nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL),
            0);
  file.resize(length);
  EXPECT_TRUE(file.starts_with("untrusted comment: minisign public key "));
  // The key line: Base64 of "Ed", the key id and the 32-byte key.
  const std::string key_line = file.substr(file.find('\n') + 1);
  // 2 + 8 + 32 = 42 bytes make 56 Base64 characters, and the line break is the 57th.
  EXPECT_EQ(key_line.size(), 57u);
  EXPECT_TRUE(key_line.starts_with("RW"));
}

TEST(AppContext, DrawsAWholeOpaqueIconWithTransparentCorners) {
  const Image& icon = context().default_window_icon;
  EXPECT_EQ(icon.width, 256);
  EXPECT_EQ(icon.height, 256);
  ASSERT_EQ(icon.rgba.size(), 262144u);
  // Rows follow one another with four bytes a pixel, alpha last: (128, 20) reads byte (20 * 256 +
  // 128) * 4 + 3 = 20995.
  auto alpha = [&](int x, int y) { return icon.rgba[(static_cast<std::size_t>(y) * 256 + x) * 4 + 3]; };
  EXPECT_EQ(alpha(0, 0), 0);
  EXPECT_EQ(alpha(128, 20), 255);
  EXPECT_EQ(alpha(255, 255), 0);
}

}  // namespace
}  // namespace qs
