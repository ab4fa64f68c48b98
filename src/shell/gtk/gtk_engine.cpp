// The engine's window, its geometry, its web view and the clipboard, over GTK and WebKitGTK; its
// display and main loop are in gtk_backend.cpp, its tray in tray.cpp.
#include "shell/gtk/app_state.h"

namespace qs {
namespace {

// How long a resize or move waits for the window to report its new geometry; the window manager
// may change or ignore the request, so the call is answered either way.
constexpr guint kGeometryWaitMs = 1000;

GdkRectangle frame_of(const AppState& state) {
  GdkRectangle frame{};
  if (GdkWindow* window = gtk_widget_get_window(state.window)) gdk_window_get_frame_extents(window, &frame);
  return frame;
}

PixelRect pixel_rect(const GdkRectangle& rect) { return PixelRect{rect.x, rect.y, rect.width, rect.height}; }

// Answers once the window reports the geometry, or after the wait.
void answer_when(AppState& state, const Responder& done, std::function<bool(const GdkEventConfigure&)> reached) {
  state.geometry_waiters.push_back(GeometryWaiter{std::move(reached), done, 0});
  auto waiter = std::prev(state.geometry_waiters.end());
  struct Timeout {
    AppState* state;
    std::list<GeometryWaiter>::iterator waiter;
  };
  waiter->timeout_source = g_timeout_add_full(
      G_PRIORITY_DEFAULT, kGeometryWaitMs,
      [](gpointer data) -> gboolean {
        auto* timeout = static_cast<Timeout*>(data);
        timeout->waiter->responder.resolve("null");
        timeout->state->geometry_waiters.erase(timeout->waiter);
        return G_SOURCE_REMOVE;
      },
      new Timeout{&state, waiter}, [](gpointer data) { delete static_cast<Timeout*>(data); });
}

}  // namespace

bool AppState::has_page() const { return web_view != nullptr; }

void AppState::evaluate_script(const std::string& script) {
  webkit_web_view_evaluate_javascript(web_view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

void AppState::set_zoom(double level) { webkit_web_view_set_zoom_level(web_view, level); }

int AppState::scale_factor() const { return gtk_widget_get_scale_factor(window); }

PixelSize AppState::inner_size() const {
  PixelSize size;
  gtk_window_get_size(GTK_WINDOW(window), &size.width, &size.height);
  return size;
}

PixelRect AppState::frame() const { return pixel_rect(frame_of(*this)); }

std::optional<MonitorArea> AppState::current_monitor() const {
  GdkWindow* gdk_window = gtk_widget_get_window(window);
  GdkMonitor* monitor = gdk_window != nullptr
                            ? gdk_display_get_monitor_at_window(gdk_window_get_display(gdk_window), gdk_window)
                            : nullptr;
  if (monitor == nullptr) return std::nullopt;
  GdkRectangle geometry{}, work_area{};
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &work_area);
  const char* model = gdk_monitor_get_model(monitor);
  return MonitorArea{model != nullptr ? std::optional<std::string>(model) : std::nullopt, pixel_rect(geometry),
                     pixel_rect(work_area), gdk_monitor_get_scale_factor(monitor)};
}

bool AppState::resize(PixelSize size, const Responder& done) {
  // The window cannot be made smaller than its minimum size.
  const int target_width = std::max(size.width, min_width), target_height = std::max(size.height, min_height);
  const PixelSize current = inner_size();
  gtk_window_resize(GTK_WINDOW(window), target_width, target_height);
  if (!gtk_widget_get_mapped(window) || (current.width == target_width && current.height == target_height)) {
    return false;
  }
  answer_when(*this, done, [target_width, target_height](const GdkEventConfigure& event) {
    return event.width == target_width && event.height == target_height;
  });
  return true;
}

bool AppState::move(int x, int y, const Responder& done) {
  const GdkRectangle frame = frame_of(*this);
  gtk_window_move(GTK_WINDOW(window), x, y);
  if (!gtk_widget_get_mapped(window)) {
    if (hidden_at) hidden_at = PixelPoint{x, y};
    return false;
  }
  if (frame.x == x && frame.y == y) return false;
  answer_when(*this, done, [this, x, y](const GdkEventConfigure&) {
    const GdkRectangle now = frame_of(*this);
    return now.x == x && now.y == y;
  });
  return true;
}

void AppState::set_min_size(PixelSize size) { apply_min_size(*this, size.width, size.height); }

void AppState::show() { show_panel_window(*this); }

void AppState::hide() { hide_panel_window(*this); }

bool AppState::is_visible() const { return gtk_widget_get_visible(window) != FALSE; }

void AppState::present() { present_panel_window(*this); }

std::optional<unsigned long> AppState::x11_window() const {
  if (x11_id == 0) return std::nullopt;
  return x11_id;
}

void AppState::sync() { gdk_display_sync(gtk_widget_get_display(window)); }

// A button let go already starts nothing.
void AppState::start_dragging() {
  GdkWindow* gdk_window = gtk_widget_get_window(window);
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(window));
  GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
  GdkModifierType buttons{};
  if (gdk_window != nullptr && pointer != nullptr) gdk_device_get_state(pointer, gdk_window, nullptr, &buttons);
  const PointerPress& press = last_press;
  const bool held = press.button >= 1 && press.button <= 5 && (buttons & (GDK_BUTTON1_MASK << (press.button - 1)));
  if (held) {
    gtk_window_begin_move_drag(GTK_WINDOW(window), static_cast<gint>(press.button), static_cast<gint>(press.x_root),
                               static_cast<gint>(press.y_root), press.time);
  }
}

void AppState::write_clipboard_text(std::string_view text) {
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.data(), static_cast<gint>(text.size()));
}

}  // namespace qs
