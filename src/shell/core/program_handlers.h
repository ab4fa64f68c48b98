// What the program hands the shell to call on the main loop: its setup step, its window
// listeners, and the handlers that its setup step gives back.
#pragma once

#include <functional>

#include "platform/text_result.h"
#include "shell/core/call.h"
#include "shell/core/run_event.h"

namespace qs {

class App;
class Window;

enum class WindowEventKind { CloseRequested };

class WindowEvent {
 public:
  explicit WindowEvent(WindowEventKind kind) : kind_(kind) {}
  WindowEventKind kind() const { return kind_; }
  // Keeps the window open; a close request nobody prevents ends the program with status 0.
  void prevent_close() { close_prevented_ = true; }
  bool close_prevented() const { return close_prevented_; }

 private:
  WindowEventKind kind_;
  bool close_prevented_ = false;
};

using WindowListener = std::function<void(Window& window, WindowEvent& event)>;

// The program's command dispatcher: takes the call when it knows the command (and then answers
// it through the responder, now or later, from any thread) and says whether it took it. Called on
// the main loop for every call that is not one of the shell's own operations.
using CommandHandler = std::function<bool(Call& call)>;

// What the program's setup step hands the shell: it serves the page's calls and hears of the exit
// only from then on.
struct ProgramHandlers {
  CommandHandler command_handler;
  RunEventHandler on_run_event;
};

// Runs once; an error ends the process with status 101 after its text on standard error.
using SetupHook = std::function<TextResult<ProgramHandlers>(App& app)>;

}  // namespace qs
