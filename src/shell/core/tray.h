// The tray icon and its menu. The GTK backend makes it a StatusNotifierItem, with its menu over
// com.canonical.dbusmenu, on desktops whose panel hosts them (a StatusNotifierWatcher is on the
// session bus), and an XEmbed status icon elsewhere. Without either kind of tray host the icon is
// simply not seen.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/text_result.h"
#include "shell/core/app.h"

namespace qs {

// Enabled, without a keyboard accelerator.
struct TrayMenuItem {
  std::string id;
  std::string text;
};

struct TrayMenuEvent {
  std::string id;  // of the chosen item
};

enum class TrayIconEventKind { Click, DoubleClick };
enum class TrayButton { Left, Right, Middle };
enum class TrayButtonState { Pressed, Released };

// A click on the icon. Neither kind of tray tells of the pointer entering, moving or leaving.
struct TrayIconEvent {
  TrayIconEventKind kind;
  TrayButton button;
  TrayButtonState state;
};

struct TrayIconOptions {
  std::string id;
  Image icon;
  std::string tooltip;
  std::vector<TrayMenuItem> menu;  // in this order; it opens on a right click only
  std::function<void(const App&, const TrayMenuEvent&)> on_menu_event;
  std::function<void(const App&, const TrayIconEvent&)> on_icon_event;
};

// Creates the tray icon, which stays until the process ends; its handlers run on the main loop.
// Call on the main loop, once. Fails when the icon's image is not whole. No tray host on the
// display is no failure: the icon is then not seen.
TextResult<void> create_tray_icon(const App& app, TrayIconOptions options);

}  // namespace qs
