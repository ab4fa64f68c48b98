#include "shell/gtk/tray_icon.h"

#include "platform/text_result.h"
#include "shell/gtk/app_state.h"

namespace qs {
namespace {

void on_item_activate(GtkMenuItem* item, gpointer data) {
  const auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), kTrayItemId));
  tray_menu_chosen(*static_cast<TrayIcon*>(data), id);
}

GtkWidget* make_menu(TrayIcon& tray) {
  GtkWidget* menu = gtk_menu_new();
  for (const TrayMenuItem& item : tray.options.menu) {
    GtkWidget* widget = gtk_menu_item_new_with_label(item.text.c_str());
    // The item's id lives as long as the tray icon, which is the rest of the run.
    g_object_set_data(G_OBJECT(widget), kTrayItemId, const_cast<char*>(item.id.c_str()));
    g_signal_connect(widget, "activate", G_CALLBACK(on_item_activate), &tray);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
    gtk_widget_show(widget);
  }
  return GTK_WIDGET(g_object_ref_sink(menu));
}

}  // namespace

void tray_icon_event(TrayIcon& tray, TrayIconEvent event) {
  if (tray.options.on_icon_event) tray.options.on_icon_event(event);
}

void tray_menu_chosen(TrayIcon& tray, std::string_view id) {
  if (tray.options.on_menu_event) tray.options.on_menu_event(TrayMenuEvent{std::string(id)});
}

void popup_tray_menu(TrayIcon& tray, const GdkEvent* press) { gtk_menu_popup_at_pointer(GTK_MENU(tray.menu), press); }

void popup_tray_menu_at(TrayIcon& tray, int x, int y) {
  tray.menu_point = {x, y};
  // The older call, since no event of ours asked for the menu: the newer ones want one.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_menu_popup(
      GTK_MENU(tray.menu), nullptr, nullptr,
      [](GtkMenu*, gint* x, gint* y, gboolean* push_in, gpointer data) {
        const GdkPoint& at = *static_cast<GdkPoint*>(data);
        *x = at.x;
        *y = at.y;
        *push_in = TRUE;
      },
      &tray.menu_point, 0, gtk_get_current_event_time());
  G_GNUC_END_IGNORE_DEPRECATIONS
}

TextResult<void> AppState::create_tray_icon(EngineTrayIcon options) {
  // The bus and GTK hold on to the icon's state for the rest of the run.
  if (tray_icon) return std::unexpected(std::string("The tray icon exists already."));
  auto tray = std::make_unique<TrayIcon>();
  tray->options = std::move(options);
  tray->menu = make_menu(*tray);
  start_status_notifier_item(*tray);
  tray_icon = std::move(tray);
  return {};
}

}  // namespace qs
