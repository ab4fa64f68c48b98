// The shell's own operations that the page may call: window, web view, events and clipboard.
#include "shell/core/shell_operations.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/text_result.h"
#include "platform/try.h"
#include "shell/core/call_args.h"
#include "shell/core/shell_state.h"
#include "shell/core/updater_service.h"

namespace qs {
namespace {

using nlohmann::json;

json position_json(int x, int y, int scale) { return json{{"x", x * scale}, {"y", y * scale}}; }

json size_value(int width, int height, int scale) { return json{{"width", width * scale}, {"height", height * scale}}; }

// A positive, finite number of logical pixels, rounded to a whole one.
TextResult<int> pixels_arg(const Call& call, std::string_view key) {
  const double number = QS_TRY(number_arg(call, key));
  if (!std::isfinite(number) || number < 1 || number > std::numeric_limits<int>::max()) {
    return std::unexpected(invalid_argument_text(call, key, "a size of at least one pixel was expected"));
  }
  return static_cast<int>(std::lround(number));
}

TextResult<int> coordinate_arg(const Call& call, std::string_view key) {
  const double number = QS_TRY(number_arg(call, key));
  if (!std::isfinite(number) || std::abs(number) > std::numeric_limits<int>::max() / 2) {
    return std::unexpected(invalid_argument_text(call, key, "a screen coordinate was expected"));
  }
  return static_cast<int>(std::lround(number));
}

OperationAnswer set_size(ShellState& state, const Call& call) {
  const int width = QS_TRY(pixels_arg(call, "width"));
  const int height = QS_TRY(pixels_arg(call, "height"));
  if (state.engine->resize(PixelSize{width, height}, call.responder)) return kAnswersLater;
  return kNullAnswer;
}

OperationAnswer set_position(ShellState& state, const Call& call) {
  const int x = QS_TRY(coordinate_arg(call, "x"));
  const int y = QS_TRY(coordinate_arg(call, "y"));
  // The page places the window in physical pixels, as it reads them; the window moves in logical ones.
  const int scale = state.engine->scale_factor();
  if (state.engine->move(x / scale, y / scale, call.responder)) return kAnswersLater;
  return kNullAnswer;
}

OperationAnswer set_min_size(ShellState& state, const Call& call) {
  const int width = QS_TRY(pixels_arg(call, "width"));
  const int height = QS_TRY(pixels_arg(call, "height"));
  state.engine->set_min_size(PixelSize{width, height});
  return kNullAnswer;
}

OperationAnswer current_monitor(ShellState& state, const Call&) {
  const std::optional<MonitorArea> monitor = state.engine->current_monitor();
  if (!monitor) return kNullAnswer;
  const int scale = monitor->scale_factor;
  const PixelRect& geometry = monitor->geometry;
  const PixelRect& work_area = monitor->work_area;
  json answer{
      {"name", monitor->name ? json(*monitor->name) : json(nullptr)},
      {"position", position_json(geometry.x, geometry.y, scale)},
      {"size", size_value(geometry.width, geometry.height, scale)},
      {"workArea",
       {{"position", position_json(work_area.x, work_area.y, scale)},
        {"size", size_value(work_area.width, work_area.height, scale)}}},
      {"scaleFactor", scale},
  };
  return answer.dump(-1, ' ', false, json::error_handler_t::replace);
}

OperationAnswer start_dragging(ShellState& state, const Call&) {
  state.engine->start_dragging();
  return kNullAnswer;
}

OperationAnswer write_clipboard_text(ShellState& state, const Call& call) {
  const std::string text = QS_TRY(string_arg(call, "text"));
  // The clipboard serves the text up to its first NUL, so such a text would be copied cut short.
  if (text.contains('\0')) {
    return std::unexpected(std::string("The text holds the character U+0000, which the clipboard cannot carry."));
  }
  state.engine->write_clipboard_text(text);
  return kNullAnswer;
}

OperationAnswer set_zoom(ShellState& state, const Call& call) {
  const double value = QS_TRY(number_arg(call, "value"));
  if (!std::isfinite(value) || value <= 0) {
    return std::unexpected(invalid_argument_text(call, "value", "a zoom factor above 0 was expected"));
  }
  state.engine->set_zoom(value);
  return kNullAnswer;
}

OperationAnswer listen(ShellState& state, const Call& call) {
  const std::string event = QS_TRY(string_arg(call, "event"));
  const std::uint64_t id = state.listeners.listen(event);
  // The page's handler is in place before it asks to listen.
  if (std::optional<json> held = state.listeners.take_held(event)) deliver_event(state, event, *held);
  return std::to_string(id);
}

OperationAnswer unlisten(ShellState& state, const Call& call) {
  const std::string event = QS_TRY(string_arg(call, "event"));
  const std::int64_t id = QS_TRY(int64_arg(call, "id"));
  if (id > 0) state.listeners.unlisten(event, static_cast<std::uint64_t>(id));
  return kNullAnswer;
}

OperationAnswer hide(ShellState& state, const Call&) {
  state.engine->hide();
  return kNullAnswer;
}

OperationAnswer inner_size(ShellState& state, const Call&) {
  const PixelSize size = state.engine->inner_size();
  return size_value(size.width, size.height, state.engine->scale_factor()).dump();
}

OperationAnswer outer_size(ShellState& state, const Call&) {
  const PixelRect frame = state.engine->frame();
  return size_value(frame.width, frame.height, state.engine->scale_factor()).dump();
}

OperationAnswer outer_position(ShellState& state, const Call&) {
  const PixelRect frame = state.engine->frame();
  return position_json(frame.x, frame.y, state.engine->scale_factor()).dump();
}

OperationAnswer scale_factor(ShellState& state, const Call&) { return std::to_string(state.engine->scale_factor()); }

struct ShellOperation {
  std::string_view name;  // as the page names it after "shell:"
  OperationAnswer (*run)(ShellState&, const Call&);
};

constexpr ShellOperation kOperations[] = {
    {"clipboard.writeText", write_clipboard_text},
    {"event.listen", listen},
    {"event.unlisten", unlisten},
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

constexpr auto kOperationNames = operation_names(kOperations);

}  // namespace

std::span<const std::string_view> shell_operation_names() { return kOperationNames; }

OperationAnswer run_shell_operation(ShellState& state, std::string_view operation, Call& call) {
  if (const auto found = std::ranges::find(kOperations, operation, &ShellOperation::name);
      found != std::end(kOperations)) {
    QS_TRY(read_call_args(call));
    return found->run(state, call);
  }
  if (state.updater && std::ranges::count(state.updater->operation_names(), operation) != 0) {
    QS_TRY(read_call_args(call));
    return state.updater->run_operation(UpdaterHost(state.shared_from_this()), operation, call);
  }
  return std::unexpected("The shell operation `" + call.command + "` is not allowed.");
}

}  // namespace qs
