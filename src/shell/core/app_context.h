// Everything the shell needs about the application, fixed when the program is built and put
// together in memory once per desktop start: identity, the window `main`, the page's content
// security policy and permissions, the updater settings, the default window icon and the page
// files. Nothing of it is read from a file at run time.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/page_assets.h"
#include "shell/core/semver.h"

namespace qs {

struct Rgba {
  std::uint8_t red = 0, green = 0, blue = 0, alpha = 0;
};

enum class WindowTheme { Light, Dark };

struct WindowConfig {
  std::string label;
  std::string page;  // a path of the page files, without the leading "/"
  std::string title;
  int width = 0, height = 0;          // inner size when created, logical pixels
  int min_width = 0, min_height = 0;  // logical pixels
  bool centered = true;
  bool visible = true;
  bool focused = true;
  bool resizable = true;
  bool maximizable = false;
  bool minimizable = false;
  bool closable = true;
  bool decorations = false;
  bool transparent = true;
  Rgba background;
  bool always_on_top = true;
  bool skip_taskbar = true;
  WindowTheme theme = WindowTheme::Light;
  bool zoom_hotkeys = false;  // keyboard and gesture zoom of the web view
};

struct UpdaterConfig {
  std::vector<std::string> endpoints;
  std::string public_key;  // Base64 of the minisign public-key file (comment line, key line)
  std::string ca_file;     // the update server's certificate authorities; empty: the system's
  // How long a new version may take to confirm that it has started before the running one stays.
  std::chrono::milliseconds start_confirmation_wait = std::chrono::seconds(15);
};

struct AppConfig {
  std::string product_name;
  SemVer version;
  std::string identifier;  // names the application's own folders
  std::vector<WindowConfig> windows;
  std::string content_security_policy;  // "script-src" is completed by the page's hash sources
  UpdaterConfig updater;
};

struct PackageInfo {
  std::string name;
  SemVer version;
  std::string description;
  std::vector<std::string> authors;
};

// A shell operation that the page in the window of that label may call; the page must be the
// program's own embedded page.
struct PermissionGrant {
  std::string operation;  // as the page names it after "shell:", e.g. "window.setSize"
  std::string window;
};

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // 4 bytes a pixel: red, green, blue, alpha; rows top down
};

struct AppContext {
  AppConfig config;
  PackageInfo package;
  std::vector<PermissionGrant> page_permissions;
  Image default_window_icon;
  PageAssets page_assets;
};

AppContext build_app_context(PageAssets page_assets);

// True when the page of the window with this label may call the operation.
bool is_granted(const AppContext& context, std::string_view operation, std::string_view window_label);

// The program's own window icon, drawn here at size x size pixels (256 for the window and the
// tray; the installed icon theme takes it at every size a desktop asks for).
Image default_window_icon(int size = 256);

}  // namespace qs
