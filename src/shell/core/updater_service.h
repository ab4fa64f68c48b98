// The shell's seam for its updater service (src/updater/ gives it): what the shell asks of the
// service, and what it offers the service in return.
//
// The service runs page operations of its own, and takes part in a start that takes over from the
// running instance: an update's new version, which the old version started. Such a start is the
// program file that the old version handed it, shares the old version's single-instance guard and
// makes its window hidden; the service shows the window once it has taken over.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/text_result.h"
#include "platform/unique_fd.h"
#include "shell/core/app_context.h"
#include "shell/core/call.h"
#include "shell/core/operation_table.h"
#include "shell/core/task_runtime.h"

namespace qs {

struct ShellState;

// Where the window is and whether it is shown, in logical pixels: its frame's place and its inner
// size.
struct PanelPlace {
  bool shown = false;
  int x = 0, y = 0, width = 0, height = 0;
};

// What another process needs to hold and serve the single-instance guard; -1 where there is none.
struct GuardHandles {
  int lock = -1;
  int listener = -1;
};

// The shell as its updater service sees it: a cheap handle that may be copied to any thread.
class UpdaterHost {
 public:
  explicit UpdaterHost(std::shared_ptr<ShellState> state);

  // Fixed once the shell is built; read from any thread.
  const AppContext& context() const;
  const std::vector<std::string>& argv() const;  // the process's arguments, argv[0] first
  const std::filesystem::path& program_path() const;
  TaskRuntime& runtime() const;
  // The single-instance guard, which an update shares with its new version. Where the program
  // does not run once per user there is none: the handles are -1 and the rest do nothing.
  // Usable from any thread.
  GuardHandles guard_handles() const;
  // Takes no more hand-overs for now; a later start waits in the socket's queue meanwhile.
  void pause_hand_overs() const;
  // Takes hand-overs again, those waiting first; fails when the guard's thread cannot be started.
  TextResult<void> resume_hand_overs() const;
  // While shared, the other process holds the guard too, and takes hand-overs when this one does
  // not.
  void share_guard(bool shared) const;
  // Runs the work on the main loop, later, whichever thread asks.
  void post(std::move_only_function<void()> work) const;
  // Delivers the event to the page as Window::emit does, from any thread.
  void emit(std::string event, nlohmann::json payload) const;

  // Main loop only from here on.
  bool exiting() const;
  // Begins the exit with status 0 and leaves the call unanswered: the process ends first.
  void exit_leaving_unanswered(Responder call) const;
  // Hides the window, and waits until the window system has done so, for another process to show
  // it; the later starts on their way to the program go unheard until it is taken back. Says where
  // the window was.
  PanelPlace hand_window_over() const;
  // The window handed over is back at the place, and shown when it was shown there; a window
  // never handed over stays as it is.
  void take_window_back(const PanelPlace& place) const;
  // Gives the window the place and size, and shows it when it was shown there; without a place,
  // shows it as the configuration says.
  void show_window(const std::optional<PanelPlace>& place) const;

 private:
  std::shared_ptr<ShellState> state_;
};

// What an update's new version was handed by the old version: the program file it is to become,
// and the old version's single-instance guard (its lock and listening socket), none when not handed.
struct TakeOver {
  std::filesystem::path program;
  UniqueFd guard_lock, guard_listener;
};

class UpdaterService {
 public:
  virtual ~UpdaterService() = default;

  // The page's operations of the service, called as "shell:<name>", in byte order.
  virtual std::span<const std::string_view> operation_names() const = 0;
  // Runs one of them on the main loop, once its arguments are read.
  virtual OperationAnswer run_operation(const UpdaterHost& host, std::string_view operation, const Call& call) = 0;

  // First in the build, before the single-instance guard and the display: what the old version
  // handed this start when it is an update's new version, started from `own_file`; nothing for
  // any other start.
  virtual std::optional<TakeOver> take_over(const std::filesystem::path& own_file) = 0;
  // Last in the build, the display open; a failure fails the build.
  virtual TextResult<void> built(const UpdaterHost& host) = 0;
  // On the main loop, once the program's setup step has run.
  virtual void set_up(const UpdaterHost& host) = 0;
};

}  // namespace qs
