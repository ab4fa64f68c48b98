// The bridge's routing: each call of the page goes to one of the shell's operations or to the
// program's command handler, or is refused, and is answered exactly once either way. The backend
// takes the calls from its web view (shell/gtk/bridge.cpp) and hands them here on the main loop.
#pragma once

#include "shell/core/call.h"

namespace qs {

struct ShellState;

// A call of the page of the window `main`, checked already as coming from it.
void route_page_call(ShellState& state, Call& call);

}  // namespace qs
