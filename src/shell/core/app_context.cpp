#include "shell/core/app_context.h"

#include <algorithm>

namespace qs {
namespace {

constexpr std::string_view kProductName = "quillstacks";
constexpr std::string_view kIdentifier = "local.quillstack";

// The page may load its own files only, images also from data URLs, and connect to the bridge only.
constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:; connect-src ipc://localhost; "
    "object-src 'none'; base-uri 'none'; frame-src 'none'";

// The page's updates dialog names its host: the page's build reads it from here (ui/shell_config.ts).
constexpr std::string_view kUpdateFeed = "https://updates.quillstacks.invalid/updates/latest.json";

// Base64 of our minisign public-key file.
constexpr std::string_view kUpdatePublicKey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgN0Y5RThCNkYyRkNFRjFFClJXUWU3L3p5dHVqNUI0Ni9qL3BGbTIwYzlC"
    "bHplSGJVTDVCUW1JWW5rUmFaRzZIT2ZxWStqV2RQCg==";

// The shell's operations, its updater service's among them, that the page of `main` may call: no
// other is run for it.
constexpr std::string_view kPageGrants[] = {
    "clipboard.writeText", "event.listen",         "event.unlisten",       "resources.close",       "updater.check",
    "updater.download",    "updater.install",      "webview.setZoom",      "window.currentMonitor", "window.hide",
    "window.innerSize",    "window.outerPosition", "window.outerSize",     "window.scaleFactor",    "window.setMinSize",
    "window.setPosition",  "window.setSize",       "window.startDragging",
};

WindowConfig main_window() {
  WindowConfig window;
  window.label = "main";
  window.page = "index.html";
  window.title = std::string(kProductName);
  window.width = 420;
  window.height = 800;
  window.min_width = 320;
  window.min_height = 460;
  return window;
}

}  // namespace

AppContext build_app_context(PageAssets page_assets) {
  const SemVer version{QS_VERSION_MAJOR, QS_VERSION_MINOR, QS_VERSION_PATCH, "", ""};
  AppContext context;
  context.config.product_name = std::string(kProductName);
  context.config.version = version;
  context.config.identifier = std::string(kIdentifier);
  context.config.windows.push_back(main_window());
  context.config.content_security_policy = std::string(kContentSecurityPolicy);
  context.config.updater.endpoints.emplace_back(kUpdateFeed);
  context.config.updater.public_key = std::string(kUpdatePublicKey);
  context.package = PackageInfo{std::string(kProductName), version, "Private desktop prompt library", {}};
  for (std::string_view operation : kPageGrants) {
    context.page_permissions.push_back(PermissionGrant{std::string(operation), "main"});
  }
  context.default_window_icon = default_window_icon();
  context.page_assets = page_assets;
  return context;
}

bool is_granted(const AppContext& context, std::string_view operation, std::string_view window_label) {
  return std::ranges::any_of(context.page_permissions, [&](const PermissionGrant& grant) {
    return grant.operation == operation && grant.window == window_label;
  });
}

}  // namespace qs
