#include "updater/shell_updater.h"

#include <utility>

#include "updater/trial_takeover.h"
#include "updater/update_trial.h"
#include "updater/updater_operations.h"

namespace qs {

ShellUpdater::ShellUpdater(TrialMomentHook trial_moment) : state_(std::make_shared<UpdaterState>()) {
  state_->trial_moment = trial_moment;
}

void ShellUpdater::set_event_handler(UpdateEventHandler handler) { state_->on_update_event = std::move(handler); }

std::span<const std::string_view> ShellUpdater::operation_names() const { return updater_operation_names(); }

OperationAnswer ShellUpdater::run_operation(const UpdaterHost& host, std::string_view operation, const Call& call) {
  return run_updater_operation(*state_, host, operation, call);
}

std::optional<TakeOver> ShellUpdater::take_over(const std::filesystem::path& own_file) {
  std::optional<TrialStart> trial = take_update_trial(own_file);
  if (!trial) return std::nullopt;
  if (state_->trial_moment) state_->trial_moment("start");
  state_->trial = std::make_unique<TrialRun>();
  state_->trial->from_version = std::move(trial->from_version);
  state_->trial->channel = std::move(trial->channel);
  state_->trial->update_file = std::move(trial->update_file);
  return TakeOver{std::move(trial->program), std::move(trial->guard_lock), std::move(trial->guard_listener)};
}

TextResult<void> ShellUpdater::built(const UpdaterHost& host) {
  if (!state_->trial) return {};
  return watch_old_version(state_, host);
}

void ShellUpdater::set_up(const UpdaterHost& host) {
  if (state_->trial) confirm_trial(*state_, host);
}

}  // namespace qs
