// Our desktop shell, as the program sees it: one window `main` whose whole content is the
// embedded page, the bridge between the page and the program, events to the page, exit and
// restart, and the task runtime. A backend (shell/gtk/gtk_backend.h) gives it the toolkit.
//
// Use: fill a Builder, `build` it with the AppContext, then `run`, which never returns. The
// setup hook runs once on the main loop when it has started and the window exists, and hands the
// shell the program's handlers; the window listeners, the command handler and the run-event
// handler run on the main loop too.
//
// Threads: App and Window are cheap handles that may be copied to any thread. Window's show, hide
// and bring_to_front, `emit`, `exit` and `restart` called off the main loop are queued to it in
// the order of the calls and return at once; `is_visible` waits for the main loop's answer.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/text_result.h"
#include "shell/core/app_context.h"
#include "shell/core/call.h"
#include "shell/core/engine_host.h"
#include "shell/core/hand_over.h"
#include "shell/core/program_handlers.h"
#include "shell/core/run_event.h"
#include "shell/core/task_runtime.h"
#include "shell/core/tray.h"

namespace qs {

class Engine;
struct ShellState;
class UpdaterService;
class App;

// The tray icon as the program asks for it: its handlers are given the application.
using TrayIconOptions = BasicTrayIcon<App>;

class Window {
 public:
  Window(std::shared_ptr<ShellState> state, std::string label);

  const std::string& label() const { return label_; }
  // Maps the window where it was; it is not raised and takes no focus.
  TextResult<void> show() const;
  TextResult<void> hide() const;
  TextResult<bool> is_visible() const;
  // The X11 window behind the window, made with it and fixed for the run; none on another
  // window system.
  std::optional<unsigned long> x11_window() const;
  // Shows the window and asks the window manager to activate it (raise it and give it the
  // keyboard focus) with the X server's current time, as a user's own action would.
  void bring_to_front() const;
  // Delivers the event to the window's page, always on the main loop, while the page has a
  // listener for it: window.__quillstacksEvent(event, payload). Else the last one of each name
  // waits for the page's next listener of that name.
  void emit(std::string event, nlohmann::json payload) const;

 private:
  std::shared_ptr<ShellState> state_;
  std::string label_;
};

class App;

// Creates the window `main`, runs the setup hook and then the main loop until the program ends.
[[noreturn]] void run(App app);

class App {
 public:
  explicit App(std::shared_ptr<ShellState> state);

  const AppContext& context() const;
  // The window with that label, when there is one.
  std::optional<Window> window(std::string_view label) const;
  // Ends the program through the main loop with the status.
  void exit(int code) const;
  // Ends the program through the main loop with status 0 after starting the same program file
  // again with the same arguments.
  void restart() const;
  TaskRuntime& runtime() const;
  // The running program file, as found when the shell was built.
  const std::filesystem::path& program_path() const;
  // "logs" in the application's folder (named by the identifier) under the local data folder.
  std::filesystem::path log_dir() const;
  // Creates the tray icon (see tray.h), which stays until the process ends; its handlers run on
  // the main loop. Call on the main loop, once. Fails when the icon's image is not whole. No tray
  // host on the display is no failure: the icon is then not seen.
  TextResult<void> create_tray_icon(TrayIconOptions options) const;

 private:
  friend void run(App app);

  std::shared_ptr<ShellState> state_;
};

struct Builder {
  // Makes the backend's engine over the host, which gives the shell its toolkit
  // (shell/gtk/gtk_backend.h).
  std::unique_ptr<Engine> (*backend)(EngineHost& host) = nullptr;
  std::vector<std::string> argv;  // the process's arguments, argv[0] first: a restart reuses them
  SetupHook setup;
  std::vector<WindowListener> window_listeners;
  // Set, the program runs once per user: a later start hands this instance its arguments and
  // working folder during its build, before it has a window, and ends with status 0; the
  // instance calls this on the main loop, after the setup step.
  std::function<void(App& app, const SecondStart& start)> on_second_instance;
  AutomationHook automation = nullptr;
  // Runs the page's updater operations and an update's new version (see updater_service.h).
  std::shared_ptr<UpdaterService> updater;
};

// Takes the single-instance guard (or hands over and ends the process), opens the display (X11)
// and readies the shell; fails with a text. Started by a restart, it first waits for the process
// before it to end; started as an update's new version, it is the program file it was handed and
// holds the guard with the old version, and its updater service takes over from the old one.
TextResult<App> build(Builder builder, AppContext context);

}  // namespace qs
