// The shell's state that needs no toolkit: the configuration, the program's hooks and handlers,
// the updater service, the single-instance guard, the task runtime, the page's listeners and the
// exit, and the engine that the backend made. Internal to the shell.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/unique_fd.h"
#include "shell/core/app_context.h"
#include "shell/core/call.h"
#include "shell/core/engine.h"
#include "shell/core/engine_host.h"
#include "shell/core/event_listeners.h"
#include "shell/core/hand_over.h"
#include "shell/core/program_handlers.h"
#include "shell/core/run_event.h"
#include "shell/core/single_instance.h"
#include "shell/core/task_runtime.h"

namespace qs {

class UpdaterService;

struct ShellState : std::enable_shared_from_this<ShellState> {
  // What the backend asks of the core, and the engine that it made over it; set first in the
  // build, so the engine goes before its host.
  std::unique_ptr<EngineHost> engine_host;
  std::unique_ptr<Engine> engine;
  AppContext context;
  const WindowConfig* window_config = nullptr;
  std::vector<std::string> argv;
  std::filesystem::path program_path;
  std::filesystem::path app_data_dir;  // the application's folder under the local data folder
  SetupHook setup;
  std::vector<WindowListener> window_listeners;
  AutomationHook automation = nullptr;
  // None for a shell without one.
  std::shared_ptr<UpdaterService> updater;
  // Given by the setup step.
  CommandHandler command_handler;
  RunEventHandler on_run_event;
  // Set, the program runs once per user; called on the main loop.
  std::function<void(const SecondStart&)> on_second_instance;
  // Released when the exit begins; shared with an update's new version while it is on trial.
  std::unique_ptr<SingleInstanceGuard> single_instance;
  // An update's new version, whose window stays hidden until its updater service shows it.
  bool taking_over = false;
  std::thread::id main_thread;
  TaskRuntime runtime;

  // Main loop only from here on.
  EventListeners listeners;
  // The window is the new version's to show, from the old one's hand-over until it gets it back.
  bool window_handed_over = false;
  // Calls that the end of the program answers: kept, so that they are never answered otherwise.
  std::vector<Responder> calls_ended_by_exit;
  bool exiting = false;
  bool restart = false;
  int exit_code = 0;

  bool on_main_thread() const { return std::this_thread::get_id() == main_thread; }
};

// Begins the exit with the status: the guard is given up, the program hears of it and the main
// loop ends.
void request_exit(ShellState& state, int code);
// Takes the guard, or finds the instance that holds it and hands this start over to it.
TextResult<GuardOutcome> take_guard(const std::shared_ptr<ShellState>& state);
// The guard handed to an update's new version: the old version's lock and listening socket.
TextResult<std::unique_ptr<SingleInstanceGuard>> adopt_guard(const std::shared_ptr<ShellState>& state, UniqueFd lock,
                                                             UniqueFd listener);
// Runs window.__quillstacksEvent(event, payload) in the page, whether or not it listens.
void deliver_event(ShellState& state, std::string_view event, const nlohmann::json& payload);
// Delivers the event on the main loop while the page listens for it; else it is held.
void emit_event(const std::shared_ptr<ShellState>& state, std::string event, nlohmann::json payload);

}  // namespace qs
