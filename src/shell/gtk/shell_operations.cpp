// The shell's own operations that the page may call: window, web view, events, clipboard and
// the updater.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "platform/text_result.h"
#include "platform/try.h"
#include "shell/core/call_args.h"
#include "shell/gtk/app_state.h"

namespace qs {
namespace {

using nlohmann::json;

// How long a resize or move waits for the window to report its new geometry; the window manager
// may change or ignore the request, so the call is answered either way.
constexpr guint kGeometryWaitMs = 1000;

// GTK counts in logical pixels and the page is answered in physical ones: (100, 50) at scale 2
// becomes (200, 100).
json position_json(int x, int y, int scale) { return json{{"x", x * scale}, {"y", y * scale}}; }

json size_value(int width, int height, int scale) { return json{{"width", width * scale}, {"height", height * scale}}; }

int scale_of(const AppState& state) { return gtk_widget_get_scale_factor(state.window); }

// The rectangle stays all zero while the window has no GdkWindow, that is, before it is realized.
// Otherwise it covers the window with its decorations, in logical pixels.
GdkRectangle frame_of(const AppState& state) {
  GdkRectangle frame{};
  if (GdkWindow* window = gtk_widget_get_window(state.window)) gdk_window_get_frame_extents(window, &frame);
  return frame;
}

// A positive, finite number of logical pixels, rounded to a whole one.
TextResult<int> pixels_arg(const Call& call, std::string_view key) {
  const double number = QS_TRY(number_arg(call, key));
  // The range is checked before rounding, so 0.6 is refused although it would round to 1, and 1.5
  // passes and becomes 2. The upper bound keeps the cast to int from overflowing.
  if (!std::isfinite(number) || number < 1 || number > std::numeric_limits<int>::max()) {
    return std::unexpected(invalid_argument_text(call, key, "a size of at least one pixel was expected"));
  }
  return static_cast<int>(std::lround(number));
}

// Unlike a size, a coordinate may be zero or negative, as on a monitor left of or above the
// origin. The limit is half the int range in either direction.
TextResult<int> coordinate_arg(const Call& call, std::string_view key) {
  const double number = QS_TRY(number_arg(call, key));
  if (!std::isfinite(number) || std::abs(number) > std::numeric_limits<int>::max() / 2) {
    return std::unexpected(invalid_argument_text(call, key, "a screen coordinate was expected"));
  }
  return static_cast<int>(std::lround(number));
}

// Answers once the window reports the geometry, or after the wait.
void answer_when(AppState& state, const Call& call, std::function<bool(const GdkEventConfigure&)> reached) {
  // The waiter enters the list before its timer exists, because the timer's data holds the
  // waiter's iterator. An iterator of a std::list stays valid while other waiters are added and
  // erased.
  state.geometry_waiters.push_back(GeometryWaiter{std::move(reached), call.responder, 0});
  auto waiter = std::prev(state.geometry_waiters.end());
  struct Timeout {
    AppState* state;
    std::list<GeometryWaiter>::iterator waiter;
  };
  // GLib runs the last callback whenever the source is destroyed, so the Timeout is freed both
  // after it has fired and when the source is removed early.
  waiter->timeout_source = g_timeout_add_full(
      G_PRIORITY_DEFAULT, kGeometryWaitMs,
      [](gpointer data) -> gboolean {
        auto* timeout = static_cast<Timeout*>(data);
        // The responder lives in the list node, so it is answered before the erase destroys it.
        // With the node gone, a later configure event finds nothing left to answer for this call.
        timeout->waiter->responder.resolve("null");
        timeout->state->geometry_waiters.erase(timeout->waiter);
        return G_SOURCE_REMOVE;
      },
      new Timeout{&state, waiter}, [](gpointer data) { delete static_cast<Timeout*>(data); });
}

// Takes logical pixels, while inner_size answers in physical ones: a width of 400 set here at
// scale 2 reads back as 800. The call is answered at once if there is no change to wait for, else
// through answer_when.
OperationAnswer set_size(AppState& state, const Call& call) {
  const int width = QS_TRY(pixels_arg(call, "width"));
  const int height = QS_TRY(pixels_arg(call, "height"));
  // The window cannot be made smaller than its minimum size.
  const int target_width = std::max(width, state.min_width), target_height = std::max(height, state.min_height);
  int current_width = 0, current_height = 0;
  // The size is read before the resize request, so that the comparison below is with the size the
  // window had.
  gtk_window_get_size(GTK_WINDOW(state.window), &current_width, &current_height);
  gtk_window_resize(GTK_WINDOW(state.window), target_width, target_height);
  // An unmapped window, or one that has the target size already, may send no configure event, and
  // the call would sit out the whole wait for nothing.
  if (!gtk_widget_get_mapped(state.window) || (current_width == target_width && current_height == target_height)) {
    return kNullAnswer;
  }
  answer_when(state, call, [target_width, target_height](const GdkEventConfigure& event) {
    return event.width == target_width && event.height == target_height;
  });
  return kAnswersLater;
}

OperationAnswer set_position(AppState& state, const Call& call) {
  const int x = QS_TRY(coordinate_arg(call, "x"));
  const int y = QS_TRY(coordinate_arg(call, "y"));
  // The page places the window in physical pixels, as it reads them; GTK moves it in logical ones.
  const int scale = scale_of(state);
  // The division drops the remainder, so 101 at scale 2 becomes 50. The move and both comparisons
  // use this same logical value, so an odd request can still be seen as reached.
  const int logical_x = x / scale, logical_y = y / scale;
  const GdkRectangle frame = frame_of(state);
  gtk_window_move(GTK_WINDOW(state.window), logical_x, logical_y);
  if (!gtk_widget_get_mapped(state.window) || (frame.x == logical_x && frame.y == logical_y)) return kNullAnswer;
  // The event only prompts the check: the position is read again from the frame, which is what
  // gtk_window_move places. The lambda keeps a reference to the state, which must therefore
  // outlive the waiter.
  answer_when(state, call, [&state, x = logical_x, y = logical_y](const GdkEventConfigure&) {
    const GdkRectangle now = frame_of(state);
    return now.x == x && now.y == y;
  });
  return kAnswersLater;
}

OperationAnswer set_min_size(AppState& state, const Call& call) {
  const int width = QS_TRY(pixels_arg(call, "width"));
  const int height = QS_TRY(pixels_arg(call, "height"));
  apply_min_size(state, width, height);
  return kNullAnswer;
}

// Answers null when the window is not realized or no monitor is found for it. Positions and sizes
// are scaled by the monitor's own factor, and a monitor without a model name gets a null name.
OperationAnswer current_monitor(AppState& state, const Call&) {
  GdkWindow* window = gtk_widget_get_window(state.window);
  GdkMonitor* monitor =
      window != nullptr ? gdk_display_get_monitor_at_window(gdk_window_get_display(window), window) : nullptr;
  if (monitor == nullptr) return kNullAnswer;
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
  // The model name comes from outside the program and may not be valid UTF-8, on which a plain
  // dump would throw; bad bytes are replaced instead.
  return answer.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Moves the window with the pointer, from the button press that asked for it; a button let go
// already starts nothing.
OperationAnswer start_dragging(AppState& state, const Call&) {
  GdkWindow* window = gtk_widget_get_window(state.window);
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(state.window));
  GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
  GdkModifierType buttons{};
  // Asks for the buttons as they are now, since the press was recorded earlier. Without a window
  // or a pointer the mask stays empty and no drag starts.
  if (window != nullptr && pointer != nullptr) gdk_device_get_state(pointer, window, nullptr, &buttons);
  const PointerPress& press = state.last_press;
  // GDK's masks for buttons 1 to 5 are consecutive bits, so button 3 shifts the first mask by 2.
  // The range is tested first, because button 0 would shift by a negative count.
  const bool held = press.button >= 1 && press.button <= 5 && (buttons & (GDK_BUTTON1_MASK << (press.button - 1)));
  if (held) {
    // The drag is given the place and time of the original press, not of this call, so the window
    // keeps its offset to the pointer although the request took a while to arrive.
    gtk_window_begin_move_drag(GTK_WINDOW(state.window), static_cast<gint>(press.button),
                               static_cast<gint>(press.x_root), static_cast<gint>(press.y_root), press.time);
  }
  return kNullAnswer;
}

OperationAnswer write_clipboard_text(AppState&, const Call& call) {
  const std::string text = QS_TRY(string_arg(call, "text"));
  // GTK serves the clipboard's text up to its first NUL, so such a text would be copied cut short.
  if (text.contains('\0')) {
    return std::unexpected(std::string("The text holds the character U+0000, which the clipboard cannot carry."));
  }
  // GTK makes its own copy of the text, so the local string may go once the call returns.
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.data(), static_cast<gint>(text.size()));
  return kNullAnswer;
}

OperationAnswer set_zoom(AppState& state, const Call& call) {
  const double value = QS_TRY(number_arg(call, "value"));
  // A factor of 1 is the page's normal size and 1.5 enlarges it by half. Zero, negative and
  // non-finite values never reach WebKit.
  if (!std::isfinite(value) || value <= 0) {
    return std::unexpected(invalid_argument_text(call, "value", "a zoom factor above 0 was expected"));
  }
  webkit_web_view_set_zoom_level(state.web_view, value);
  return kNullAnswer;
}

OperationAnswer listen(AppState& state, const Call& call) {
  const std::string event = QS_TRY(string_arg(call, "event"));
  // The listener is registered before any held event is taken and delivered, and that delivery is
  // started before the id is returned to the caller.
  const std::uint64_t id = state.listeners.listen(event);
  // The page's handler is in place before it asks to listen.
  if (std::optional<json> held = state.listeners.take_held(event)) deliver_event(state, event, *held);
  return std::to_string(id);
}

OperationAnswer unlisten(AppState& state, const Call& call) {
  const std::string event = QS_TRY(string_arg(call, "event"));
  const std::int64_t id = QS_TRY(int64_arg(call, "id"));
  // Ids are unsigned, so a negative one is dropped here: cast, -1 would turn into
  // 18446744073709551615. Such a call still gets the ordinary null answer.
  if (id > 0) state.listeners.unlisten(event, static_cast<std::uint64_t>(id));
  return kNullAnswer;
}

OperationAnswer hide(AppState& state, const Call&) {
  gtk_widget_hide(state.window);
  return kNullAnswer;
}

// Leaves out the decorations a window manager adds, which outer_size counts. The answer is in
// physical pixels.
OperationAnswer inner_size(AppState& state, const Call&) {
  int width = 0, height = 0;
  gtk_window_get_size(GTK_WINDOW(state.window), &width, &height);
  return size_value(width, height, scale_of(state)).dump();
}

OperationAnswer outer_size(AppState& state, const Call&) {
  const GdkRectangle frame = frame_of(state);
  return size_value(frame.width, frame.height, scale_of(state)).dump();
}

OperationAnswer outer_position(AppState& state, const Call&) {
  const GdkRectangle frame = frame_of(state);
  return position_json(frame.x, frame.y, scale_of(state)).dump();
}

OperationAnswer scale_factor(AppState& state, const Call&) { return std::to_string(scale_of(state)); }

// One row of the table below. A plain function pointer lets the whole table be built at compile
// time, so every handler has to share this signature.
struct ShellOperation {
  std::string_view name;  // as the page names it after "shell:"
  OperationAnswer (*run)(AppState&, const Call&);
};

// The one list of the shell's operations: the page is granted these and no others.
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

// Derived from kOperations at compile time, in the same order, so a row added there is listed here
// without a second edit.
constexpr std::array<std::string_view, std::size(kOperations)> kOperationNames = [] {
  std::array<std::string_view, std::size(kOperations)> names{};
  std::ranges::transform(kOperations, names.begin(), &ShellOperation::name);
  return names;
}();

}  // namespace

// The span points into a constant with static lifetime, so callers may keep it.
std::span<const std::string_view> shell_operation_names() { return kOperationNames; }

// The name is looked up before the arguments are read, so an unknown operation is refused whatever
// its arguments hold. Handlers run only after read_call_args has succeeded, and they check the
// individual values themselves.
OperationAnswer run_shell_operation(AppState& state, std::string_view operation, Call& call) {
  const auto found = std::ranges::find(kOperations, operation, &ShellOperation::name);
  if (found == std::end(kOperations)) {
    return std::unexpected("The shell operation `" + call.command + "` is not allowed.");
  }
  QS_TRY(read_call_args(call));
  return found->run(state, call);
}

}  // namespace qs
