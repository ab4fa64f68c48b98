// The window `main`: made from the packaged configuration, holding the page's web view.
#include <gdk/gdkx.h>

#include <algorithm>
#include <optional>

#include "shell/gtk/app_state.h"
#include "shell/gtk/resize_edges.h"

namespace qs {
namespace {

// The window manager may offer only what the configuration allows.
void on_realize(GtkWidget* widget, gpointer data) {
  const WindowConfig& config = static_cast<AppState*>(data)->host.window_config();
  int functions = GDK_FUNC_MOVE;
  if (config.resizable) functions |= GDK_FUNC_RESIZE;
  if (config.maximizable) functions |= GDK_FUNC_MAXIMIZE;
  if (config.minimizable) functions |= GDK_FUNC_MINIMIZE;
  if (config.closable) functions |= GDK_FUNC_CLOSE;
  gdk_window_set_functions(gtk_widget_get_window(widget), static_cast<GdkWMFunction>(functions));
}

// Requests that reach the window anyway (a window manager's key binding, a pager) are undone.
gboolean on_window_state(GtkWidget* widget, GdkEventWindowState* event, gpointer data) {
  const WindowConfig& config = static_cast<AppState*>(data)->host.window_config();
  GtkWindow* window = GTK_WINDOW(widget);
  const GdkWindowState now = event->new_window_state;
  if (!config.maximizable && (event->changed_mask & now & GDK_WINDOW_STATE_MAXIMIZED)) gtk_window_unmaximize(window);
  if (!config.maximizable && (event->changed_mask & now & GDK_WINDOW_STATE_FULLSCREEN)) gtk_window_unfullscreen(window);
  if (!config.minimizable && (event->changed_mask & now & GDK_WINDOW_STATE_ICONIFIED)) gtk_window_deiconify(window);
  return FALSE;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<AppState*>(data)->host.close_requested();
  return TRUE;
}

gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
  AppState& state = *static_cast<AppState*>(data);
  for (auto it = state.geometry_waiters.begin(); it != state.geometry_waiters.end();) {
    if (!it->reached(*event)) {
      ++it;
      continue;
    }
    g_source_remove(it->timeout_source);
    it->responder.resolve("null");
    it = state.geometry_waiters.erase(it);
  }
  return FALSE;
}

struct EdgeLook {
  GdkWindowEdge edge;
  const char* cursor;
};

EdgeLook edge_look(ResizeEdge edge) {
  switch (edge) {
    case ResizeEdge::NorthWest: return {GDK_WINDOW_EDGE_NORTH_WEST, "nw-resize"};
    case ResizeEdge::North: return {GDK_WINDOW_EDGE_NORTH, "n-resize"};
    case ResizeEdge::NorthEast: return {GDK_WINDOW_EDGE_NORTH_EAST, "ne-resize"};
    case ResizeEdge::West: return {GDK_WINDOW_EDGE_WEST, "w-resize"};
    case ResizeEdge::East: return {GDK_WINDOW_EDGE_EAST, "e-resize"};
    case ResizeEdge::SouthWest: return {GDK_WINDOW_EDGE_SOUTH_WEST, "sw-resize"};
    case ResizeEdge::South: return {GDK_WINDOW_EDGE_SOUTH, "s-resize"};
    case ResizeEdge::SouthEast: break;
  }
  return {GDK_WINDOW_EDGE_SOUTH_EAST, "se-resize"};
}

// The resize edge under the pointer of a press or move over the panel, when it may be resized.
std::optional<ResizeEdge> edge_under(const AppState& state, double x_root, double y_root) {
  GdkWindow* window = gtk_widget_get_window(state.window);
  if (!state.host.window_config().resizable || window == nullptr ||
      (gdk_window_get_state(window) & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN))) {
    return std::nullopt;
  }
  int x = 0, y = 0, width = 0, height = 0;
  gdk_window_get_origin(window, &x, &y);
  gtk_window_get_size(GTK_WINDOW(state.window), &width, &height);
  return resize_edge_at(x_root - x, y_root - y, width, height);
}

// Shows the resize cursor while the pointer is on an edge, and the page's own again after it.
void show_edge_cursor(AppState& state, GdkWindow* under, std::optional<ResizeEdge> edge) {
  if (edge) {
    if (state.edge_cursor_window == nullptr) {
      state.edge_cursor_window = GDK_WINDOW(g_object_ref(under));
      GdkCursor* page_cursor = gdk_window_get_cursor(under);
      state.page_cursor = page_cursor != nullptr ? GDK_CURSOR(g_object_ref(page_cursor)) : nullptr;
    }
    GdkCursor* cursor = gdk_cursor_new_from_name(gdk_window_get_display(under), edge_look(*edge).cursor);
    gdk_window_set_cursor(state.edge_cursor_window, cursor);
    if (cursor != nullptr) g_object_unref(cursor);
  } else if (state.edge_cursor_window != nullptr) {
    gdk_window_set_cursor(state.edge_cursor_window, state.page_cursor);
    g_object_unref(state.edge_cursor_window);
    if (state.page_cursor != nullptr) g_object_unref(state.page_cursor);
    state.edge_cursor_window = nullptr;
    state.page_cursor = nullptr;
  }
}

// Every event passes here before GTK hands it to a widget: a press on the panel's edge starts a
// resize, the last button press is kept (for a window drag), and the gestures that would zoom the
// page go no further while zooming is off.
void filter_event(GdkEvent* event, gpointer data) {
  AppState& state = *static_cast<AppState*>(data);
  const bool zoom_off = !state.host.window_config().zoom_hotkeys;
  if (event->type == GDK_MOTION_NOTIFY && (event->motion.state & GDK_BUTTON1_MASK) == 0) {
    const std::optional<ResizeEdge> edge = edge_under(state, event->motion.x_root, event->motion.y_root);
    show_edge_cursor(state, event->motion.window, edge);
    if (edge) return;
  } else if (event->type == GDK_BUTTON_PRESS && event->button.button == GDK_BUTTON_PRIMARY) {
    if (const std::optional<ResizeEdge> edge = edge_under(state, event->button.x_root, event->button.y_root)) {
      gtk_window_begin_resize_drag(GTK_WINDOW(state.window), edge_look(*edge).edge, GDK_BUTTON_PRIMARY,
                                   static_cast<gint>(event->button.x_root), static_cast<gint>(event->button.y_root),
                                   event->button.time);
      return;
    }
  }
  if (event->type == GDK_BUTTON_PRESS) {
    state.last_press =
        PointerPress{event->button.button, event->button.x_root, event->button.y_root, event->button.time};
  } else if (zoom_off && event->type == GDK_TOUCHPAD_PINCH) {
    return;
  } else if (zoom_off && event->type == GDK_SCROLL && (event->scroll.state & GDK_CONTROL_MASK) != 0) {
    return;
  }
  gtk_main_do_event(event);
}

// The work area of the monitor that a new window opens on: the one under the pointer, where GTK
// centres it, else the primary one.
std::optional<GdkRectangle> opening_work_area(GdkDisplay* display) {
  GdkMonitor* monitor = nullptr;
  if (GdkSeat* seat = gdk_display_get_default_seat(display); seat != nullptr) {
    if (GdkDevice* pointer = gdk_seat_get_pointer(seat); pointer != nullptr) {
      int x = 0, y = 0;
      gdk_device_get_position(pointer, nullptr, &x, &y);
      monitor = gdk_display_get_monitor_at_point(display, x, y);
    }
  }
  if (monitor == nullptr) monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr) return std::nullopt;
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  return area;
}

}  // namespace

void create_panel_window(AppState& state, bool shown) {
  const WindowConfig& config = state.host.window_config();
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme",
               config.theme == WindowTheme::Dark ? TRUE : FALSE, nullptr);

  GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(widget);
  state.window = widget;
  gtk_window_set_title(window, config.title.c_str());
  // Capped at the work area, as a change of view caps it: a panel along an edge of the screen
  // leaves no part of the window off the screen.
  int width = config.width, height = config.height;
  if (const std::optional<GdkRectangle> area = opening_work_area(gtk_widget_get_display(widget))) {
    width = std::min(width, area->width);
    height = std::min(height, area->height);
  }
  gtk_window_set_default_size(window, width, height);
  apply_min_size(state, config.min_width, config.min_height);
  gtk_window_set_resizable(window, config.resizable);
  gtk_window_set_decorated(window, config.decorations);
  gtk_window_set_deletable(window, config.closable);
  gtk_window_set_keep_above(window, config.always_on_top);
  gtk_window_set_skip_taskbar_hint(window, config.skip_taskbar);
  gtk_window_set_skip_pager_hint(window, config.skip_taskbar);
  gtk_window_set_accept_focus(window, TRUE);
  if (config.centered) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  if (config.transparent) {
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(widget))) {
      gtk_widget_set_visual(widget, visual);
    }
    gtk_widget_set_app_paintable(widget, TRUE);
  }

  g_signal_connect(widget, "realize", G_CALLBACK(on_realize), &state);
  g_signal_connect(widget, "window-state-event", G_CALLBACK(on_window_state), &state);
  g_signal_connect(widget, "delete-event", G_CALLBACK(on_delete), &state);
  g_signal_connect(widget, "configure-event", G_CALLBACK(on_configure), &state);
  gdk_event_handler_set(filter_event, &state, nullptr);

  state.web_view = create_web_view(state);
  gtk_container_add(GTK_CONTAINER(widget), GTK_WIDGET(state.web_view));
  gtk_widget_show(GTK_WIDGET(state.web_view));
  gtk_widget_realize(widget);
  if (GdkWindow* gdk_window = gtk_widget_get_window(widget); GDK_IS_X11_WINDOW(gdk_window)) {
    state.x11_id = gdk_x11_window_get_xid(gdk_window);
  }
  if (!shown) return;
  if (config.visible && config.focused) {
    present_panel_window(state);
  } else if (config.visible) {
    gtk_widget_show(widget);
  }
}

void apply_min_size(AppState& state, int width, int height) {
  state.min_width = width;
  state.min_height = height;
  GdkGeometry geometry{};
  geometry.min_width = width;
  geometry.min_height = height;
  gtk_window_set_geometry_hints(GTK_WINDOW(state.window), nullptr, &geometry, GDK_HINT_MIN_SIZE);
}

void hide_panel_window(AppState& state) {
  GdkWindow* gdk_window = gtk_widget_get_window(state.window);
  if (gdk_window != nullptr && gtk_widget_get_mapped(state.window)) {
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdk_window, &frame);
    int width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(state.window), &width, &height);
    state.hidden_at = PixelPoint{frame.x, frame.y};
    state.frame_margin = PixelSize{frame.width - width, frame.height - height};
  }
  gtk_widget_hide(state.window);
}

// GTK places a window that is mapped again by its position rule, centred, as soon as it has been
// resized since it was first shown; it goes back where it was instead, inside the work area of
// the monitor nearest to that place.
void show_panel_window(AppState& state) {
  GtkWindow* window = GTK_WINDOW(state.window);
  if (state.hidden_at && !gtk_widget_get_mapped(state.window)) {
    int width = 0, height = 0;
    gtk_window_get_size(window, &width, &height);
    PixelRect frame{state.hidden_at->x, state.hidden_at->y, width + state.frame_margin.width,
                    height + state.frame_margin.height};
    PixelPoint place{frame.x, frame.y};
    if (GdkMonitor* monitor = gdk_display_get_monitor_at_point(gtk_widget_get_display(state.window),
                                                               frame.x + frame.width / 2, frame.y + frame.height / 2)) {
      GdkRectangle area{};
      gdk_monitor_get_workarea(monitor, &area);
      place = place_inside(frame, PixelRect{area.x, area.y, area.width, area.height});
    }
    gtk_window_move(window, place.x, place.y);
  }
  state.hidden_at.reset();
  gtk_widget_show(state.window);
}

void present_panel_window(AppState& state) {
  GtkWindow* window = GTK_WINDOW(state.window);
  show_panel_window(state);
  GdkWindow* gdk_window = gtk_widget_get_window(state.window);
  // A real timestamp lets the window manager give the window the focus.
  const guint32 time = gdk_window != nullptr && GDK_IS_X11_WINDOW(gdk_window) ? gdk_x11_get_server_time(gdk_window)
                                                                              : static_cast<guint32>(GDK_CURRENT_TIME);
  gtk_window_present_with_time(window, time);
}

}  // namespace qs
