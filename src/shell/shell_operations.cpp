// The shell's own operations that the page may call: window, web view, events, clipboard and
// the updater.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/try.h"
#include "shell/app_state.h"
#include "shell/call_args.h"

namespace qs {
namespace {

using nlohmann::json;

// How long a resize or move waits for the window to report its new geometry; the window manager
// may change or ignore the request, so the call is answered either way.
constexpr guint kGeometryWaitMs = 1000;

json position_json(int x, int y, int scale) { return json{{"x", x * scale}, {"y", y * scale}}; }

json size_value(int width, int height, int scale) { return json{{"width", width * scale}, {"height", height * scale}}; }

int scale_of(const AppState& state) { return gtk_widget_get_scale_factor(state.window); }

GdkRectangle frame_of(const AppState& state) {
  GdkRectangle frame{};
  if (GdkWindow* window = gtk_widget_get_window(state.window)) gdk_window_get_frame_extents(window, &frame);
  return frame;
}

// A positive, finite number of logical pixels, rounded to a whole one.
std::expected<int, std::string> pixels_arg(const Call& call, std::string_view key) {
  const double number = QS_TRY(number_arg(call, key));
  if (!std::isfinite(number) || number < 1 || number > std::numeric_limits<int>::max()) {
    return std::unexpected(invalid_argument_text(call, key, "a size of at least one pixel was expected"));
  }
  return static_cast<int>(std::lround(number));
}

std::expected<int, std::string> coordinate_arg(const Call& call, std::string_view key) {
  const double number = QS_TRY(number_arg(call, key));
  if (!std::isfinite(number) || std::abs(number) > std::numeric_limits<int>::max() / 2) {
    return std::unexpected(invalid_argument_text(call, key, "a screen coordinate was expected"));
  }
  return static_cast<int>(std::lround(number));
}

// Answers once the window reports the geometry, or after the wait.
void answer_when(AppState& state, const Call& call, std::function<bool(const GdkEventConfigure&)> reached) {
  state.geometry_waiters.push_back(GeometryWaiter{std::move(reached), call.responder, 0});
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

void set_size(AppState& state, const Call& call) {
  auto width = pixels_arg(call, "width");
  auto height = pixels_arg(call, "height");
  if (!width || !height) return call.responder.reject(!width ? width.error() : height.error());
  // The window cannot be made smaller than its minimum size.
  const int target_width = std::max(*width, state.min_width), target_height = std::max(*height, state.min_height);
  int current_width = 0, current_height = 0;
  gtk_window_get_size(GTK_WINDOW(state.window), &current_width, &current_height);
  gtk_window_resize(GTK_WINDOW(state.window), target_width, target_height);
  if (!gtk_widget_get_mapped(state.window) || (current_width == target_width && current_height == target_height)) {
    return call.responder.resolve("null");
  }
  answer_when(state, call, [target_width, target_height](const GdkEventConfigure& event) {
    return event.width == target_width && event.height == target_height;
  });
}

void set_position(AppState& state, const Call& call) {
  auto x = coordinate_arg(call, "x");
  auto y = coordinate_arg(call, "y");
  if (!x || !y) return call.responder.reject(!x ? x.error() : y.error());
  // The page places the window in physical pixels, as it reads them; GTK moves it in logical ones.
  const int scale = scale_of(state);
  const int logical_x = *x / scale, logical_y = *y / scale;
  const GdkRectangle frame = frame_of(state);
  gtk_window_move(GTK_WINDOW(state.window), logical_x, logical_y);
  if (!gtk_widget_get_mapped(state.window) || (frame.x == logical_x && frame.y == logical_y)) {
    return call.responder.resolve("null");
  }
  answer_when(state, call, [&state, x = logical_x, y = logical_y](const GdkEventConfigure&) {
    const GdkRectangle now = frame_of(state);
    return now.x == x && now.y == y;
  });
}

void set_min_size(AppState& state, const Call& call) {
  auto width = pixels_arg(call, "width");
  auto height = pixels_arg(call, "height");
  if (!width || !height) return call.responder.reject(!width ? width.error() : height.error());
  apply_min_size(state, *width, *height);
  call.responder.resolve("null");
}

void current_monitor(AppState& state, const Call& call) {
  GdkWindow* window = gtk_widget_get_window(state.window);
  GdkMonitor* monitor =
      window != nullptr ? gdk_display_get_monitor_at_window(gdk_window_get_display(window), window) : nullptr;
  if (monitor == nullptr) return call.responder.resolve("null");
  const int scale = gdk_monitor_get_scale_factor(monitor);
  GdkRectangle geometry{}, work_area{};
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &work_area);
  const char* model = gdk_monitor_get_model(monitor);
  json answer{
      {"name", model != nullptr ? json(model) : json(nullptr)},
      {"position", position_json(geometry.x, geometry.y, scale)},
      {"size", size_value(geometry.width, geometry.height, scale)},
      {"workArea",
       {{"position", position_json(work_area.x, work_area.y, scale)},
        {"size", size_value(work_area.width, work_area.height, scale)}}},
      {"scaleFactor", scale},
  };
  call.responder.resolve(answer.dump(-1, ' ', false, json::error_handler_t::replace));
}

// Moves the window with the pointer, from the button press that asked for it; a button let go
// already starts nothing.
void start_dragging(AppState& state, const Call& call) {
  GdkWindow* window = gtk_widget_get_window(state.window);
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(state.window));
  GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
  GdkModifierType buttons{};
  if (window != nullptr && pointer != nullptr) gdk_device_get_state(pointer, window, nullptr, &buttons);
  const PointerPress& press = state.last_press;
  const bool held = press.button >= 1 && press.button <= 5 && (buttons & (GDK_BUTTON1_MASK << (press.button - 1)));
  if (held) {
    gtk_window_begin_move_drag(GTK_WINDOW(state.window), static_cast<gint>(press.button),
                               static_cast<gint>(press.x_root), static_cast<gint>(press.y_root), press.time);
  }
  call.responder.resolve("null");
}

void write_clipboard_text(AppState&, const Call& call) {
  auto text = string_arg(call, "text");
  if (!text) return call.responder.reject(text.error());
  // GTK serves the clipboard's text up to its first NUL, so such a text would be copied cut short.
  if (text->contains('\0')) {
    return call.responder.reject(std::string("The text holds the character U+0000, which the clipboard cannot carry."));
  }
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text->data(), static_cast<gint>(text->size()));
  call.responder.resolve("null");
}

void set_zoom(AppState& state, const Call& call) {
  auto value = number_arg(call, "value");
  if (!value) return call.responder.reject(value.error());
  if (!std::isfinite(*value) || *value <= 0) {
    return call.responder.reject(invalid_argument_text(call, "value", "a zoom factor above 0 was expected"));
  }
  webkit_web_view_set_zoom_level(state.web_view, *value);
  call.responder.resolve("null");
}

void listen(AppState& state, const Call& call) {
  auto event = string_arg(call, "event");
  if (!event) return call.responder.reject(event.error());
  const std::uint64_t id = state.listeners.listen(*event);
  // The page's handler is in place before it asks to listen.
  if (std::optional<json> held = state.listeners.take_held(*event)) deliver_event(state, *event, *held);
  call.responder.resolve(std::to_string(id));
}

void unlisten(AppState& state, const Call& call) {
  auto event = string_arg(call, "event");
  auto id = int64_arg(call, "id");
  if (!event || !id) return call.responder.reject(!event ? event.error() : id.error());
  if (*id > 0) state.listeners.unlisten(*event, static_cast<std::uint64_t>(*id));
  call.responder.resolve("null");
}

void hide(AppState& state, const Call& call) {
  gtk_widget_hide(state.window);
  call.responder.resolve("null");
}

void inner_size(AppState& state, const Call& call) {
  int width = 0, height = 0;
  gtk_window_get_size(GTK_WINDOW(state.window), &width, &height);
  call.responder.resolve(size_value(width, height, scale_of(state)).dump());
}

void outer_size(AppState& state, const Call& call) {
  const GdkRectangle frame = frame_of(state);
  call.responder.resolve(size_value(frame.width, frame.height, scale_of(state)).dump());
}

void outer_position(AppState& state, const Call& call) {
  const GdkRectangle frame = frame_of(state);
  call.responder.resolve(position_json(frame.x, frame.y, scale_of(state)).dump());
}

void scale_factor(AppState& state, const Call& call) { call.responder.resolve(std::to_string(scale_of(state))); }

struct ShellOperation {
  std::string_view name;  // as the page names it after "shell:"
  void (*run)(AppState&, const Call&);
};

constexpr ShellOperation kOperations[] = {
    {"clipboard.writeText", write_clipboard_text},
    {"event.listen", listen},
    {"event.unlisten", unlisten},
    {"resources.close", resources_close},
    {"updater.check", updater_check},
    {"updater.download", updater_download},
    {"updater.install", updater_install},
    {"webview.setZoom", set_zoom},
    {"window.currentMonitor", current_monitor},
    {"window.hide", hide},
    {"window.innerSize", inner_size},
    {"window.outerPosition", outer_position},
    {"window.outerSize", outer_size},
    {"window.scaleFactor", scale_factor},
    {"window.setMinSize", set_min_size},
    {"window.setPosition", set_position},
    {"window.setSize", set_size},
    {"window.startDragging", start_dragging},
};

const ShellOperation* find_operation(std::string_view name) {
  const auto found = std::ranges::find(kOperations, name, &ShellOperation::name);
  return found != std::end(kOperations) ? found : nullptr;
}

}  // namespace

bool has_shell_operation(std::string_view operation) { return find_operation(operation) != nullptr; }

void run_shell_operation(AppState& state, std::string_view operation, const Call& call) {
  if (const ShellOperation* found = find_operation(operation)) found->run(state, call);
}

}  // namespace qs
