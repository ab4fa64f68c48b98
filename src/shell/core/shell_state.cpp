#include "shell/core/shell_state.h"

#include <system_error>
#include <variant>

#include "platform/known_folders.h"
#include "platform/try.h"

namespace qs {

void request_exit(ShellState& state, int code) {
  if (state.exiting) return;
  state.exiting = true;
  state.exit_code = code;
  // A start from now on becomes the instance, rather than hand over to this ending one; a
  // relaunch's new process waits for this one's end instead.
  if (state.single_instance) state.single_instance->release();
  if (state.on_run_event) state.on_run_event(RunEvent{RunEventKind::ExitRequested, code});
  state.engine.quit();
}

void request_close(ShellState& state) {
  Window window(state.shared_from_this(), state.window_config->label);
  WindowEvent event(WindowEventKind::CloseRequested);
  for (WindowListener& listener : state.window_listeners) listener(window, event);
  if (!event.close_prevented()) request_exit(state, 0);
}

TextResult<GuardOutcome> take_guard(const std::shared_ptr<ShellState>& state) {
  const std::filesystem::path folder = QS_TRY(private_runtime_dir());
  std::error_code unknown;
  const SecondStart own{state->argv, std::filesystem::current_path(unknown).string()};
  return take_single_instance_guard(folder, state->context.config.identifier, own,
                                    [weak = std::weak_ptr(state)](SecondStart start) {
                                      const std::shared_ptr<ShellState> state = weak.lock();
                                      if (state == nullptr) return;
                                      state->engine.post([weak, start = std::move(start)] {
                                        const std::shared_ptr<ShellState> state = weak.lock();
                                        if (state == nullptr || state->exiting) return;
                                        state->on_second_instance(start);
                                      });
                                    });
}

void take_single_instance_again(ShellState& state) {
  if (!state.on_second_instance || state.exiting) return;
  TextResult<GuardOutcome> outcome = take_guard(state.shared_from_this());
  if (!outcome) return;
  if (auto* guard = std::get_if<std::unique_ptr<SingleInstanceGuard>>(&*outcome)) {
    state.single_instance = std::move(*guard);
  }
}

void deliver_event(ShellState& state, std::string_view event, const nlohmann::json& payload) {
  state.engine.evaluate_script(event_script(event, payload));
}

void emit_event(const std::shared_ptr<ShellState>& state, std::string event, nlohmann::json payload) {
  state->engine.post([state, event = std::move(event), payload = std::move(payload)]() mutable {
    if (!state->engine.has_page() || !state->listeners.has_listener(event)) {
      return state->listeners.hold(std::move(event), std::move(payload));
    }
    deliver_event(*state, event, payload);
  });
}

}  // namespace qs
