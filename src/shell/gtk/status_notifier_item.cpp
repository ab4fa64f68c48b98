// The tray icon as a StatusNotifierItem on the session bus, with its menu over
// com.canonical.dbusmenu. The item is registered with every StatusNotifierWatcher that appears
// on the bus (a panel that starts after the program); while none has it, or the watcher has no
// host that shows it, the XEmbed icon stands in.
#include <libdbusmenu-glib/menuitem.h>
#include <libdbusmenu-glib/server.h>
#include <unistd.h>

#include <vector>

#include "shell/gtk/app_state.h"
#include "shell/gtk/tray_icon.h"

namespace qs {
namespace {

constexpr char kItemPath[] = "/StatusNotifierItem";
// Also the start of the bus name that start_status_notifier_item builds.
constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";
// The menu server is created at this path and the Menu property names it, so a host finds the menu
// only while both use the same constant.
constexpr char kMenuPath[] = "/MenuBar";
constexpr char kWatcher[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";

// GDBus checks incoming calls against this description before the handlers run. A property added
// here needs a branch in on_get_property, and a changed method signature needs the matching
// unpacking in on_method_call.
constexpr char kIntrospection[] = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
    <method name="Activate"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
    <method name="Scroll"><arg type="i" direction="in"/><arg type="s" direction="in"/></method>
  </interface>
</node>)xml";

// Every callback below gets the TrayIcon as its user data, so the object must neither move nor be
// freed while the bus can call back. Moving the unique_ptr that owns it leaves its address alone.
TrayIcon& tray_of(gpointer data) { return *static_cast<TrayIcon*>(data); }

// One pixmap: ARGB32 pixels, bytes in network order.
GVariant* icon_pixmaps(const Image& icon) {
  // Alpha moves from last to first in each pixel: the RGBA bytes 10 20 30 FF become FF 10 20 30.
  // The loop takes four bytes at a time, so the image must hold whole pixels.
  std::vector<guchar> argb(icon.rgba.size());
  for (std::size_t i = 0; i < icon.rgba.size(); i += 4) {
    argb[i] = icon.rgba[i + 3];
    argb[i + 1] = icon.rgba[i];
    argb[i + 2] = icon.rgba[i + 1];
    argb[i + 3] = icon.rgba[i + 2];
  }
  GVariantBuilder pixmaps;
  g_variant_builder_init(&pixmaps, G_VARIANT_TYPE("a(iiay)"));
  // The array copies the bytes, so the local vector may go when the function returns.
  g_variant_builder_add(&pixmaps, "(ii@ay)", icon.width, icon.height,
                        g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1));
  // Sinking the floating reference makes the caller an owner, which lets one variant serve many
  // property reads.
  return g_variant_ref_sink(g_variant_builder_end(&pixmaps));
}

// The host shows the menu itself and tells only of clicks on the icon.
void on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                    GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  TrayIcon& tray = tray_of(data);
  // The empty reply is sent first, so the host does not wait for the handlers or the menu. Scroll
  // gets this reply and nothing more.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  const std::string_view name = method;
  if (name == "Activate") {
    tray_icon_event(tray, {TrayIconEventKind::Click, TrayButton::Left, TrayButtonState::Released});
  } else if (name == "SecondaryActivate") {
    tray_icon_event(tray, {TrayIconEventKind::Click, TrayButton::Middle, TrayButtonState::Released});
  } else if (name == "ContextMenu") {
    // A host that does not read the menu from the bus asks the item to show it.
    tray_icon_event(tray, {TrayIconEventKind::Click, TrayButton::Right, TrayButtonState::Released});
    gint32 x = 0, y = 0;
    // The declared signature of ContextMenu guarantees two int32 values here.
    g_variant_get(parameters, "(ii)", &x, &y);
    popup_tray_menu_at(tray, x, y);
  }
}

// GDBus consumes one reference to whatever is returned, and most branches make a new floating
// variant for it. Values are built at each read from the options, so nothing is cached except the
// pixmaps.
GVariant* on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                          GError** error, gpointer data) {
  const TrayIcon& tray = tray_of(data);
  const std::string_view name = property;
  const char* tooltip = tray.options.tooltip.c_str();
  if (name == "Category") return g_variant_new_string("ApplicationStatus");
  if (name == "Id") return g_variant_new_string(tray.options.id.c_str());
  if (name == "Title") return g_variant_new_string(tooltip);
  if (name == "Status") return g_variant_new_string("Active");
  if (name == "WindowId") return g_variant_new_int32(0);
  if (name == "IconName") return g_variant_new_string("");
  // The extra reference is the one GDBus consumes; without it the first read would use up the
  // tray's own.
  if (name == "IconPixmap") return g_variant_ref(tray.icon_pixmaps);
  if (name == "ToolTip") {
    // An empty array has no element to take its type from, so the type is spelled out.
    return g_variant_new("(s@a(iiay)ss)", "", g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0), tooltip, "");
  }
  if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
  if (name == "Menu") return g_variant_new_object_path(kMenuPath);
  // A null result must come with an error set, which GDBus sends back to the caller.
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", property);
  return nullptr;
}

// Works out the fallback icon from all three flags, so a handler changes its flags first and calls
// this last. An item registered with a watcher that has no host still shows the XEmbed icon.
void show_xembed_icon_unless_hosted(TrayIcon& tray) {
  const bool hosted = tray.watcher_present && tray.item_registered && tray.host_registered;
  set_xembed_icon(tray, hosted ? IconVisibility::Hidden : IconVisibility::Shown);
}

void on_host_read(GObject* source, GAsyncResult* result, gpointer data) {
  TrayIcon& tray = tray_of(data);
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
  // Without an answer a host is assumed: beside an item that shows, the XEmbed icon would be a second.
  tray.host_registered = true;
  if (reply != nullptr) {
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    // A value of another type leaves the assumed true in place, since reading it as a boolean
    // would be an error.
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)) tray.host_registered = g_variant_get_boolean(value);
    // Unpacking the "v" handed over a reference of its own, released apart from the reply's.
    g_variant_unref(value);
    g_variant_unref(reply);
  }
  show_xembed_icon_unless_hosted(tray);
}

// Covers a host that starts after the watcher was asked: the XEmbed icon goes away without
// registering the item again.
void on_host_registered(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
                        gpointer data) {
  TrayIcon& tray = tray_of(data);
  tray.host_registered = true;
  show_xembed_icon_unless_hosted(tray);
}

void on_registered(GObject* source, GAsyncResult* result, gpointer data) {
  TrayIcon& tray = tray_of(data);
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
  if (reply != nullptr) g_variant_unref(reply);
  // The reply is only compared with null here, not read, as it has been released. The watcher may
  // have vanished while the call was under way, and then a successful answer no longer counts.
  tray.item_registered = reply != nullptr && tray.watcher_present;
  if (!tray.item_registered) return show_xembed_icon_unless_hosted(tray);
  // Only a registered item needs to know about hosts. Until on_host_read runs, the XEmbed icon
  // stays as it was, which avoids a brief second icon at startup.
  g_dbus_connection_call(tray.bus, kWatcher, kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
                         g_variant_new("(ss)", kWatcher, "IsStatusNotifierHostRegistered"), G_VARIANT_TYPE("(v)"),
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_host_read, &tray);
}

// Needs both the owned name, which is what the watcher is given, and a watcher to give it to. The
// two can arrive in either order, so both handlers call this and the later one gets past the
// check.
void register_item(TrayIcon& tray) {
  if (!tray.bus_name_owned || !tray.watcher_present) return;
  g_dbus_connection_call(tray.bus, kWatcher, kWatcherPath, kWatcher, "RegisterStatusNotifierItem",
                         g_variant_new("(s)", tray.bus_name.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                         on_registered, &tray);
}

void on_name_acquired(GDBusConnection*, const gchar*, gpointer data) {
  TrayIcon& tray = tray_of(data);
  tray.bus_name_owned = true;
  register_item(tray);
}

// Also called when the name could not be acquired in the first place. The watcher flags stay as
// they are, since the watcher itself may still be there.
void on_name_lost(GDBusConnection*, const gchar*, gpointer data) {
  TrayIcon& tray = tray_of(data);
  tray.bus_name_owned = false;
  tray.item_registered = false;
  show_xembed_icon_unless_hosted(tray);
}

void on_watcher_appeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
  TrayIcon& tray = tray_of(data);
  tray.watcher_present = true;
  register_item(tray);
}

// Whatever this watcher told us goes with it, and the next one starts afresh in
// on_watcher_appeared. GDBus also calls this at the start if nobody owns the watcher's name, which
// is how the XEmbed icon first appears on such a desktop.
void on_watcher_vanished(GDBusConnection*, const gchar*, gpointer data) {
  TrayIcon& tray = tray_of(data);
  tray.watcher_present = false;
  tray.item_registered = false;
  tray.host_registered = false;
  show_xembed_icon_unless_hosted(tray);
}

void on_menu_item_activated(DbusmenuMenuitem* item, guint, gpointer data) {
  tray_menu_chosen(tray_of(data), static_cast<const char*>(g_object_get_data(G_OBJECT(item), kTrayItemId)));
}

// Builds the bus's copy of the menu from the same options as the GTK menu, and both kinds of entry
// end in tray_menu_chosen.
void export_menu(TrayIcon& tray) {
  tray.menu_server = dbusmenu_server_new(kMenuPath);
  DbusmenuMenuitem* root = dbusmenu_menuitem_new();
  for (const TrayMenuItem& item : tray.options.menu) {
    DbusmenuMenuitem* entry = dbusmenu_menuitem_new();
    dbusmenu_menuitem_property_set(entry, DBUSMENU_MENUITEM_PROP_LABEL, item.text.c_str());
    // Only the pointer is stored, so the menu in the options must not be changed or reallocated
    // while the exported entries exist.
    g_object_set_data(G_OBJECT(entry), kTrayItemId, const_cast<char*>(item.id.c_str()));
    g_signal_connect(entry, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED, G_CALLBACK(on_menu_item_activated), &tray);
    dbusmenu_menuitem_child_append(root, entry);
    // The root holds its own reference to the entry by now, so the one from creation is dropped;
    // the same goes for the root and the server below.
    g_object_unref(entry);
  }
  dbusmenu_server_set_root(tray.menu_server, root);
  g_object_unref(root);
}

}  // namespace

// Exports the object and the menu before asking for the name and watching for a watcher, so that a
// host told of the item finds something to read. After that the callbacks drive everything.
void start_status_notifier_item(TrayIcon& tray) {
  tray.bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  GDBusNodeInfo* node = tray.bus != nullptr ? g_dbus_node_info_new_for_xml(kIntrospection, nullptr) : nullptr;
  // There is no setter, since every property is declared read-only.
  static const GDBusInterfaceVTable vtable{on_method_call, on_get_property, nullptr, {}};
  const bool exported = node != nullptr && g_dbus_connection_register_object(tray.bus, kItemPath, node->interfaces[0],
                                                                             &vtable, &tray, nullptr, nullptr) != 0;
  // The registration keeps its own reference to the interface description, so the node can be
  // released whether or not it succeeded.
  if (node != nullptr) g_dbus_node_info_unref(node);
  // Without a session bus there is no StatusNotifierWatcher either.
  if (!exported) return set_xembed_icon(tray, IconVisibility::Shown);

  // The object is registered already, but its handlers run from the main loop, so the pixmaps are
  // in place before the first property read.
  tray.icon_pixmaps = icon_pixmaps(tray.options.icon);
  export_menu(tray);
  // For process 4321 this gives org.kde.StatusNotifierItem-4321-1; the process id keeps two
  // running instances apart.
  tray.bus_name = std::string(kItemInterface) + "-" + std::to_string(getpid()) + "-1";
  g_bus_own_name_on_connection(tray.bus, tray.bus_name.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE, on_name_acquired,
                               on_name_lost, &tray, nullptr);
  g_dbus_connection_signal_subscribe(tray.bus, kWatcher, kWatcher, "StatusNotifierHostRegistered", kWatcherPath,
                                     nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_host_registered, &tray, nullptr);
  g_bus_watch_name_on_connection(tray.bus, kWatcher, G_BUS_NAME_WATCHER_FLAGS_NONE, on_watcher_appeared,
                                 on_watcher_vanished, &tray, nullptr);
}

}  // namespace qs
