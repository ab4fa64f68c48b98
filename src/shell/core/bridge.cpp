#include "shell/core/bridge.h"

#include "platform/text_result.h"
#include "shell/core/bridge_message.h"
#include "shell/core/shell_operations.h"
#include "shell/core/shell_state.h"

namespace qs {

void route_page_call(ShellState& state, Call& call) {
  const Route route = route_of(state.context, state.window_config->label, call.command);
  switch (route.kind) {
    case RouteKind::ShellOperation: {
      // The shell's operations run here, on the main loop, and take small arguments.
      OperationAnswer answer = run_shell_operation(state, route.operation, call);
      if (!answer) return call.responder.reject(std::move(answer).error());
      if (*answer) call.responder.resolve(std::move(**answer));
      break;
    }
    case RouteKind::Refused: call.responder.reject("The shell operation `" + call.command + "` is not allowed."); break;
    case RouteKind::ProgramCommand:
      if (!state.command_handler || !state.command_handler(call)) {
        call.responder.reject("Command `" + call.command + "` not found.");
      }
      break;
  }
}

}  // namespace qs
