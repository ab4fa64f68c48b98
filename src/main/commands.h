// The page's nine commands and their dispatch.
#pragma once

#include "shell/app.h"
#include "shell/call.h"

namespace qs {

// Takes the call when its name is one of the nine, compared byte for byte, and answers it: the
// three library commands later from the runtime, the six others at once on the main loop.
// Answers false for any other name, leaving the call to the bridge.
bool app_invoke_handler(App& app, Call& call);

}  // namespace qs
