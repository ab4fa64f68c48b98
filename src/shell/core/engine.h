// What the core asks of the desktop backend: the display and the main loop, the page's web view,
// the window, the tray and the clipboard. Sizes and places are in logical pixels; the window has
// scale_factor() physical pixels to each. Everything but `post` and `x11_window` is called on the
// main loop, once it runs.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text_result.h"
#include "shell/core/call.h"
#include "shell/core/tray.h"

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

  // Names the program after the product, opens the display and sets the default window icon;
  // fails with a text. Called once, before anything else of the window system.
  virtual TextResult<void> open_display() = 0;
  // Makes the window of the configuration, holding the page, and, when `shown`, shows it as the
  // configuration says. Called once, before the main loop runs.
  virtual void create_window(bool shown) = 0;
  // Runs the main loop until `quit`: `first` runs at its start, before any other work; SIGTERM,
  // SIGINT and SIGHUP ask for the exit with status 0.
  virtual void run_main_loop(std::move_only_function<void()> first) = 0;
  // Runs the work on the main loop, later, whichever thread asks.
  virtual void post(std::move_only_function<void()> work) = 0;
  // Ends the main loop, once the current work is done.
  virtual void quit() = 0;
  // Leaves the copied text with a clipboard manager, where there is one, as the program ends.
  virtual void keep_clipboard() = 0;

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
  // Maps the window where it was; it is not raised and takes no focus.
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual bool is_visible() const = 0;
  // Shows the window and asks the window manager to activate it (raise it and give it the
  // keyboard focus), as a user's own action would.
  virtual void present() = 0;
  // The X11 window, made with the window and fixed for the run; none on another window system.
  // Read from any thread.
  virtual std::optional<unsigned long> x11_window() const = 0;
  // Waits until the window system has done what it was asked so far, so that what another
  // program asks of it comes after.
  virtual void sync() = 0;
  // Moves the window with the pointer while the button that pressed on the page is held.
  virtual void start_dragging() = 0;

  virtual void write_clipboard_text(std::string_view text) = 0;

  // The tray icon, which stays until the process ends; see tray.h.
  virtual TextResult<void> create_tray_icon(EngineTrayIcon options) = 0;
};

}  // namespace qs
