#include "updater/trial_takeover.h"

#include <cstdio>
#include <future>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/threads.h"
#include "platform/try.h"
#include "updater/update_trial.h"
#include "updater/updater.h"

namespace qs {
namespace {

void record(const UpdaterState& updater, const UpdaterHost& host, UpdateStep step, std::string reason = {}) {
  if (!updater.on_update_event) return;
  updater.on_update_event(
      UpdateEvent{step, updater.trial->from_version, version_text(host.context().config.version), std::move(reason)});
}

// Where a test build holds the process at a moment of the take-over.
using MomentHold = void (*)(const UpdaterState&, const UpdaterHost&, std::string_view moment);

void hold_here(const UpdaterState& updater, const UpdaterHost&, std::string_view moment) {
  if (updater.trial_moment) updater.trial_moment(moment);
}

// Off the main loop the process is held from a task of the main loop: stopped amid GTK's work
// there, it could keep the X server grabbed (GTK grabs it to find the window under the pointer),
// and every other client of the display would wait for it.
void hold_on_main_loop(const UpdaterState& updater, const UpdaterHost& host, std::string_view moment) {
  if (!updater.trial_moment) return;
  std::promise<void> held;
  std::future<void> done = held.get_future();
  host.post([&] {
    updater.trial_moment(moment);
    held.set_value();
  });
  done.wait();
}

// The update file goes in the program's place, and the old version is told whether it is.
TextResult<void> put_in_place(const UpdaterState& updater, const UpdaterHost& host, MomentHold hold) {
  const TrialRun& trial = *updater.trial;
  hold(updater, host, "rename");
  TextResult<void> placed = put_update_in_place(trial.update_file, host.program_path());
  if (placed) hold(updater, host, "renamed");
  report_trial_outcome(trial.channel, placed ? std::nullopt : std::optional<std::string_view>(placed.error()));
  return placed;
}

// This program is the instance, from its own file when the update file could not be put in place.
// It shows its window where the old version's was, and as it was; as the configuration says when
// the old version is gone without a word.
void become_the_instance(UpdaterState& updater, const UpdaterHost& host, const TextResult<void>& placed,
                         const std::optional<PanelPlace>& place) {
  TrialRun& trial = *updater.trial;
  trial.channel.close();
  host.share_guard(false);
  if (placed) {
    trial.update_file.lock.close();
    record(updater, host, UpdateStep::Installed);
  } else {
    record(updater, host, UpdateStep::RolledBack, placed.error());
  }
  host.show_window(place);
}

// The old version is gone without a word: once confirmed, this program takes over by itself.
void take_over_alone(UpdaterState& updater, const UpdaterHost& host) {
  TrialRun& trial = *updater.trial;
  if (!trial.confirmed) {
    trial.alone_after_confirming = true;
    return;
  }
  if (host.exiting()) return;
  become_the_instance(updater, host, put_in_place(updater, host, hold_here), std::nullopt);
}

}  // namespace

TextResult<void> watch_old_version(const std::shared_ptr<UpdaterState>& updater, const UpdaterHost& host) {
  return start_detached_thread([updater, host] {
    // The old version hands over only once this one has confirmed, and then waits for the update
    // file to be in place within a bound: that is done here at once, whatever the main loop does.
    std::optional<PanelPlace> place = await_take_over(updater->trial->channel);
    if (place) {
      TextResult<void> placed = put_in_place(*updater, host, hold_on_main_loop);
      // Told that the update file is not in place, the old version ends this program; should it
      // end first, this one goes on from its own file.
      if (!placed && await_take_over(updater->trial->channel)) return;
      host.post(
          [updater, host, placed = std::move(placed), place] { become_the_instance(*updater, host, placed, place); });
    } else {
      host.post([updater, host] { take_over_alone(*updater, host); });
    }
    // The take-over comes before any hand-over that this program takes from now on.
    if (TextResult<void> resumed = host.resume_hand_overs(); !resumed) {
      std::fprintf(stderr, "%s\n", resumed.error().c_str());
    }
  });
}

void confirm_trial(UpdaterState& updater, const UpdaterHost& host) {
  TrialRun& trial = *updater.trial;
  confirm_update_trial(trial.channel);
  trial.confirmed = true;
  record(updater, host, UpdateStep::Confirmed);
  if (trial.alone_after_confirming) take_over_alone(updater, host);
}

}  // namespace qs
