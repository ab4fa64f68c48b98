// What the core asks of the desktop backend: the main loop, the page's web view, the window and
// the clipboard. Sizes and places are in logical pixels; the window has scale_factor() physical
// pixels to each. Everything but `post` is called on the main loop.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/core/call.h"

namespace qs {

struct PixelSize {
  int width = 0, height = 0;
};

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
};

struct MonitorArea {
  std::optional<std::string> name;  // the model, when the monitor tells it
  PixelRect geometry;
  PixelRect work_area;
  int scale_factor = 1;
};

class Engine {
 public:
  virtual ~Engine() = default;

  // Runs the work on the main loop, later, whichever thread asks.
  virtual void post(std::move_only_function<void()> work) = 0;
  // Ends the main loop, once the current work is done.
  virtual void quit() = 0;

  // Whether the web view exists that scripts run in.
  virtual bool has_page() const = 0;
  virtual void evaluate_script(const std::string& script) = 0;
  virtual void set_zoom(double level) = 0;

  virtual int scale_factor() const = 0;
  virtual PixelSize inner_size() const = 0;
  // The window with its decorations, where it is on the screen.
  virtual PixelRect frame() const = 0;
  virtual std::optional<MonitorArea> current_monitor() const = 0;
  // Asks for the size, no smaller than the minimum, or the frame's place. Either answers `done`
  // with null once the window has it (the window manager may refuse) and says true; or the
  // window is there already, or not shown, and it says false and leaves `done` unanswered.
  virtual bool resize(PixelSize size, const Responder& done) = 0;
  virtual bool move(int x, int y, const Responder& done) = 0;
  virtual void set_min_size(PixelSize size) = 0;
  virtual void hide() = 0;
  // Moves the window with the pointer while the button that pressed on the page is held.
  virtual void start_dragging() = 0;

  virtual void write_clipboard_text(std::string_view text) = 0;
};

}  // namespace qs
