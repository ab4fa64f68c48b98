#include "shell/core/shell_state.h"

#include <system_error>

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
  state.engine->quit();
}

namespace {

// A later start's hand-over reaches the program on the main loop, unless the exit has begun or the
// window is the new version's.
std::function<void(SecondStart)> deliver_to(const std::shared_ptr<ShellState>& state) {
  return [weak = std::weak_ptr(state)](SecondStart start) {
    const std::shared_ptr<ShellState> state = weak.lock();
    if (state == nullptr) return;
    state->engine->post([weak, start = std::move(start)] {
      const std::shared_ptr<ShellState> state = weak.lock();
      if (state == nullptr || state->exiting || state->window_handed_over) return;
      state->on_second_instance(start);
    });
  };
}

}  // namespace

TextResult<GuardOutcome> take_guard(const std::shared_ptr<ShellState>& state) {
  const std::filesystem::path folder = QS_TRY(private_runtime_dir());
  std::error_code unknown;
  const SecondStart own{state->argv, std::filesystem::current_path(unknown).string()};
  return take_single_instance_guard(folder, state->context.config.identifier, own, deliver_to(state));
}

TextResult<std::unique_ptr<SingleInstanceGuard>> adopt_guard(const std::shared_ptr<ShellState>& state, UniqueFd lock,
                                                             UniqueFd listener) {
  const std::filesystem::path folder = QS_TRY(private_runtime_dir());
  return SingleInstanceGuard::adopt(folder, state->context.config.identifier, std::move(lock), std::move(listener),
                                    deliver_to(state));
}

void deliver_event(ShellState& state, std::string_view event, const nlohmann::json& payload) {
  state.engine->evaluate_script(event_script(event, payload));
}

void emit_event(const std::shared_ptr<ShellState>& state, std::string event, nlohmann::json payload) {
  state->engine->post([state, event = std::move(event), payload = std::move(payload)]() mutable {
    if (!state->engine->has_page() || !state->listeners.has_listener(event)) {
      return state->listeners.hold(std::move(event), std::move(payload));
    }
    deliver_event(*state, event, payload);
  });
}

}  // namespace qs
