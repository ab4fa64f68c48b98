#include "shell/core/updater_service.h"

#include <utility>

#include "shell/core/shell_state.h"

namespace qs {
namespace {

void place_window(ShellState& state, const PanelPlace& place) {
  // The size first: resizing a hidden window places it anew.
  state.engine->resize(PixelSize{place.width, place.height}, Responder());
  state.engine->move(place.x, place.y, Responder());
  if (place.shown) state.engine->present();
}

}  // namespace

UpdaterHost::UpdaterHost(std::shared_ptr<ShellState> state) : state_(std::move(state)) {}

const AppContext& UpdaterHost::context() const { return state_->context; }

const std::vector<std::string>& UpdaterHost::argv() const { return state_->argv; }

const std::filesystem::path& UpdaterHost::program_path() const { return state_->program_path; }

TaskRuntime& UpdaterHost::runtime() const { return state_->runtime; }

GuardHandles UpdaterHost::guard_handles() const {
  const SingleInstanceGuard* guard = state_->single_instance.get();
  if (guard == nullptr) return {};
  return {guard->lock_fd(), guard->listener_fd()};
}

void UpdaterHost::pause_hand_overs() const {
  if (state_->single_instance) state_->single_instance->pause();
}

TextResult<void> UpdaterHost::resume_hand_overs() const {
  if (!state_->single_instance) return {};
  return state_->single_instance->resume();
}

void UpdaterHost::share_guard(bool shared) const {
  if (state_->single_instance) state_->single_instance->set_shared(shared);
}

void UpdaterHost::post(std::move_only_function<void()> work) const { state_->engine->post(std::move(work)); }

void UpdaterHost::emit(std::string event, nlohmann::json payload) const {
  emit_event(state_, std::move(event), std::move(payload));
}

bool UpdaterHost::exiting() const { return state_->exiting; }

void UpdaterHost::exit_leaving_unanswered(Responder call) const {
  state_->calls_ended_by_exit.push_back(std::move(call));
  request_exit(*state_, 0);
}

PanelPlace UpdaterHost::hand_window_over() const {
  Engine& engine = *state_->engine;
  const PixelRect frame = engine.frame();
  const PixelSize inner = engine.inner_size();
  const PanelPlace place{engine.is_visible(), frame.x, frame.y, inner.width, inner.height};
  state_->window_handed_over = true;
  engine.hide();
  // Hidden on the screen before the other process shows its window.
  engine.sync();
  return place;
}

void UpdaterHost::take_window_back(const PanelPlace& place) const {
  if (std::exchange(state_->window_handed_over, false)) place_window(*state_, place);
}

void UpdaterHost::show_window(const std::optional<PanelPlace>& place) const {
  if (place) return place_window(*state_, *place);
  const WindowConfig& config = *state_->window_config;
  if (config.visible && config.focused) {
    state_->engine->present();
  } else if (config.visible) {
    state_->engine->show();
  }
}

}  // namespace qs
