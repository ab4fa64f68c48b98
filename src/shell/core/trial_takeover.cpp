#include "shell/core/trial_takeover.h"

#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/threads.h"
#include "platform/try.h"
#include "shell/core/shell_state.h"
#include "shell/core/updater.h"

namespace qs {
namespace {

void record(ShellState& state, UpdateStep step, std::string reason = {}) {
  if (!state.on_update_event) return;
  state.on_update_event(
      UpdateEvent{step, state.trial->from_version, version_text(state.context.config.version), std::move(reason)});
}

// Shows the window where the old version's was, and as it was; as the configuration says when
// the old version is gone without a word.
void show_window(ShellState& state, const std::optional<PanelPlace>& place) {
  if (place) return place_window(state, *place);
  const WindowConfig& config = *state.window_config;
  if (config.visible && config.focused) {
    state.engine.present();
  } else if (config.visible) {
    state.engine.show();
  }
}

// The update file goes in the program's place, and the old version is told whether it is.
TextResult<void> put_in_place(ShellState& state, const TrialRun& trial) {
  if (state.trial_moment) state.trial_moment("rename");
  TextResult<void> placed = put_update_in_place(trial.update_file, state.program_path);
  if (placed && state.trial_moment) state.trial_moment("renamed");
  report_trial_outcome(trial.channel, placed ? std::nullopt : std::optional<std::string_view>(placed.error()));
  return placed;
}

// This program is the instance, from its own file when the update file could not be put in place.
void become_the_instance(ShellState& state, const TextResult<void>& placed, const std::optional<PanelPlace>& place) {
  TrialRun& trial = *state.trial;
  trial.channel.close();
  if (state.single_instance) state.single_instance->set_shared(false);
  if (placed) {
    trial.update_file.lock.close();
    record(state, UpdateStep::Installed);
  } else {
    record(state, UpdateStep::RolledBack, placed.error());
  }
  show_window(state, place);
}

// The old version is gone without a word: once confirmed, this program takes over by itself.
void take_over_alone(ShellState& state) {
  TrialRun& trial = *state.trial;
  if (!trial.confirmed) {
    trial.alone_after_confirming = true;
    return;
  }
  if (state.exiting) return;
  become_the_instance(state, put_in_place(state, trial), std::nullopt);
}

}  // namespace

TextResult<void> watch_old_version(const std::shared_ptr<ShellState>& state) {
  return start_detached_thread([state] {
    // The old version hands over only once this one has confirmed, and then waits for the update
    // file to be in place within a bound: that is done here at once, whatever the main loop does.
    std::optional<PanelPlace> place = await_take_over(state->trial->channel);
    if (place) {
      TextResult<void> placed = put_in_place(*state, *state->trial);
      // Told that the update file is not in place, the old version ends this program; should it
      // end first, this one goes on from its own file.
      if (!placed && await_take_over(state->trial->channel)) return;
      state->engine.post([state, placed = std::move(placed), place] { become_the_instance(*state, placed, place); });
    } else {
      state->engine.post([state] { take_over_alone(*state); });
    }
    // The take-over comes before any hand-over that this program takes from now on.
    if (state->single_instance) {
      if (TextResult<void> resumed = state->single_instance->resume(); !resumed) {
        std::fprintf(stderr, "%s\n", resumed.error().c_str());
      }
    }
  });
}

void confirm_trial(ShellState& state) {
  TrialRun& trial = *state.trial;
  confirm_update_trial(trial.channel);
  trial.confirmed = true;
  record(state, UpdateStep::Confirmed);
  if (trial.alone_after_confirming) take_over_alone(state);
}

}  // namespace qs
