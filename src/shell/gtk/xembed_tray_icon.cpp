// The tray icon where no StatusNotifierWatcher takes it: a GTK status icon, which an XEmbed
// system tray on the display embeds.
#include <optional>

#include "shell/gtk/app_state.h"
#include "shell/gtk/tray_icon.h"

// GtkStatusIcon is deprecated, but it is GTK 3's own XEmbed tray icon.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace qs {
namespace {

std::optional<TrayButton> button_of(guint button) {
  switch (button) {
    case GDK_BUTTON_PRIMARY: return TrayButton::Left;
    case GDK_BUTTON_MIDDLE: return TrayButton::Middle;
    case GDK_BUTTON_SECONDARY: return TrayButton::Right;
    default: return std::nullopt;
  }
}

// Taken here, so that GTK's own activate and popup-menu never run beside it.
gboolean on_press(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
  TrayIcon& tray = *static_cast<TrayIcon*>(data);
  const std::optional<TrayButton> button = button_of(event->button);
  if (!button || (event->type != GDK_BUTTON_PRESS && event->type != GDK_2BUTTON_PRESS)) return TRUE;
  const bool twice = event->type == GDK_2BUTTON_PRESS;
  tray_icon_event(
      tray, {twice ? TrayIconEventKind::DoubleClick : TrayIconEventKind::Click, *button, TrayButtonState::Pressed});
  if (*button == TrayButton::Right && !twice) popup_tray_menu(tray, reinterpret_cast<GdkEvent*>(event));
  return TRUE;
}

gboolean on_release(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
  if (const std::optional<TrayButton> button = button_of(event->button)) {
    tray_icon_event(*static_cast<TrayIcon*>(data), {TrayIconEventKind::Click, *button, TrayButtonState::Released});
  }
  return TRUE;
}

}  // namespace

// A status icon made hidden and shown later has GDK thaw its window once more than it was frozen
// when the tray maps it (a Gdk-CRITICAL at every embedding). So an icon is made only to be shown,
// shown as it is made, and let go when it is hidden.
void set_xembed_icon(TrayIcon& tray, IconVisibility visibility) {
  if (visibility == IconVisibility::Hidden) {
    g_clear_object(&tray.xembed_icon);
    return;
  }
  if (tray.xembed_icon) return;
  GdkPixbuf* pixbuf = image_pixbuf(tray.options.icon);
  tray.xembed_icon = gtk_status_icon_new_from_pixbuf(pixbuf);
  g_object_unref(pixbuf);
  gtk_status_icon_set_title(tray.xembed_icon, tray.options.tooltip.c_str());
  gtk_status_icon_set_tooltip_text(tray.xembed_icon, tray.options.tooltip.c_str());
  g_signal_connect(tray.xembed_icon, "button-press-event", G_CALLBACK(on_press), &tray);
  g_signal_connect(tray.xembed_icon, "button-release-event", G_CALLBACK(on_release), &tray);
}

}  // namespace qs

G_GNUC_END_IGNORE_DEPRECATIONS
