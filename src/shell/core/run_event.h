// What the program hears of the run's end.
#pragma once

#include <functional>

namespace qs {

enum class RunEventKind {
  ExitRequested,  // the exit was asked for (exit, restart, SIGTERM, SIGINT or SIGHUP)
  Exited,         // the main loop has ended; the process ends right after the handler
};

struct RunEvent {
  RunEventKind kind;
  int exit_code;
};

using RunEventHandler = std::function<void(const RunEvent& event)>;

}  // namespace qs
