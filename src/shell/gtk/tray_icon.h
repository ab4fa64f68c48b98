// The tray icon's own state and the pieces that make it up. Internal to the shell; main loop
// only.
#pragma once

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <string>
#include <string_view>

#include "shell/core/tray.h"

typedef struct _DbusmenuServer DbusmenuServer;

namespace qs {

// The key under which a menu item, GTK's or the bus's, keeps the id of its TrayMenuItem.
inline constexpr char kTrayItemId[] = "quillstacks-item-id";

struct TrayIcon {
  EngineTrayIcon options;
  GtkWidget* menu = nullptr;             // for the XEmbed icon and a host that asks us to show one
  GtkStatusIcon* xembed_icon = nullptr;  // while no host shows the item
  GDBusConnection* bus = nullptr;        // none without a session bus
  DbusmenuServer* menu_server = nullptr;
  GVariant* icon_pixmaps = nullptr;  // the icon as the bus carries it, made once
  GdkPoint menu_point{};             // where a tray host last asked for the menu
  std::string bus_name;
  bool bus_name_owned = false;
  bool watcher_present = false;
  bool item_registered = false;  // with the watcher that is there
  bool host_registered = false;  // the watcher says a host shows its items
};

// tray.cpp: what the user did, handed to the handlers.
void tray_icon_event(TrayIcon& tray, TrayIconEvent event);
void tray_menu_chosen(TrayIcon& tray, std::string_view id);
// Pops the menu up at the pointer, for the button press on the icon.
void popup_tray_menu(TrayIcon& tray, const GdkEvent* press);
// Pops the menu up at a point of the screen, where a tray host asks for it.
void popup_tray_menu_at(TrayIcon& tray, int x, int y);

enum class IconVisibility { Hidden, Shown };

// xembed_tray_icon.cpp: the icon exists only while it is shown.
void set_xembed_icon(TrayIcon& tray, IconVisibility visibility);

// status_notifier_item.cpp: exports the item and its menu on the bus and registers the item
// with each StatusNotifierWatcher that appears; the XEmbed icon stands in while none has it or
// while the watcher has no host to show it.
void start_status_notifier_item(TrayIcon& tray);

}  // namespace qs
