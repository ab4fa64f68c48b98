// The tray icon and its menu. The GTK backend makes it a StatusNotifierItem, with its menu over
// com.canonical.dbusmenu, on desktops whose panel hosts them (a StatusNotifierWatcher is on the
// session bus), and an XEmbed status icon elsewhere. Without either kind of tray host the icon is
// simply not seen.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/core/app_context.h"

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

// The icon, its tooltip and its menu, and the handlers of the user's clicks and choices, each
// given `Given...` before the event. The program's are given the application (app.h); the
// backend makes an EngineTrayIcon, whose handlers the core has bound to it.
template <typename... Given>
struct BasicTrayIcon {
  std::string id;
  Image icon;
  std::string tooltip;
  std::vector<TrayMenuItem> menu;  // in this order; it opens on a right click only
  std::function<void(const Given&..., const TrayMenuEvent&)> on_menu_event;
  std::function<void(const Given&..., const TrayIconEvent&)> on_icon_event;
};

using EngineTrayIcon = BasicTrayIcon<>;

}  // namespace qs
