// The page's nine commands and their dispatch.
#pragma once

#include "main/desktop_context.h"
#include "shell/core/call.h"

namespace qs {

// Takes the call when its name is one of the nine, compared byte for byte, and answers it: the
// three library commands and the agent skill's install later from the runtime, `updater_trace`
// once its record is written, the four others at once on the main loop.
// Answers false for any other name, leaving the call to the bridge.
bool dispatch_page_command(const DesktopContext& context, Call& call);

}  // namespace qs
