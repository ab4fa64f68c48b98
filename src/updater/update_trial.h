// An update's new version on trial. The running program (the old version) writes the update file
// beside the program file (see updater.h) and starts it as the new version, handing it the
// program file it is to become, its own version, its hold on the update file and its
// single-instance guard, which both share from then on. The new version comes up with its window
// hidden and confirms; the old one then stops taking hand-overs, hides its window and hands the
// new one the window's place; the new one takes the hand-overs, puts the update file in the
// program's place, says so and shows its window there; the old one ends.
//
// Should the old one end first, at any moment, the new one goes on by itself once it has come up;
// should the new one end before it said that its file is in place, the old one takes its guard
// and window back and goes on, and the program file is as it was. Internal to the updater.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/held_files.h"
#include "platform/text_result.h"
#include "platform/unique_fd.h"
#include "shell/core/updater_service.h"

namespace qs {

// What the old version hands the new one. A descriptor of -1 is not handed.
struct TrialHandover {
  std::filesystem::path program;  // the program file that the new version is to become
  std::string version;            // the old version's
  int update_file = -1;           // the hold on the update file
  int guard_lock = -1, guard_listener = -1;
};

struct UpdateTrial {
  pid_t pid = -1;    // -1 once it has been waited for
  UniqueFd channel;  // to the new version
};

// Starts the update file as the new version with this run's arguments `argv`. The system's text
// when it cannot be started.
TextResult<UpdateTrial> start_update_trial(std::vector<std::string> argv, const std::filesystem::path& update_file,
                                           const TrialHandover& handover);

struct TrialWord {
  enum class Kind {
    Confirmed,     // it has come up
    Installed,     // its file is in the program's place
    NotInstalled,  // its file could not be put there: `reason`
    Gone,          // it ended, said something else, or nothing within the bound
  };
  Kind kind = Kind::Gone;
  std::string reason;
};

// What the new version says next, within `bound`.
TrialWord await_trial_word(UpdateTrial& trial, std::chrono::milliseconds bound);

// Hands the new version the window's place, after its confirmation; false when it is gone.
bool hand_window_to_trial(UpdateTrial& trial, const PanelPlace& place);

// Ends the new version, unless that has been done, and waits for it.
void end_update_trial(UpdateTrial& trial);

// In a program started as a trial: what the old version handed it.
struct TrialStart {
  std::filesystem::path program;
  std::string from_version;
  UniqueFd channel;
  HeldFile update_file;                 // this program's own file, under the old version's hold
  UniqueFd guard_lock, guard_listener;  // none when not handed
};

// The trial of this start, when the old version started it as one from the update file
// `own_file`; nothing for any other start. Whether the old version still runs plays no part. The
// mark goes from the environment first, so that nothing started from here inherits it.
std::optional<TrialStart> take_update_trial(const std::filesystem::path& own_file);

// Tells the old version that this one has come up.
void confirm_update_trial(const UniqueFd& channel);

// Waits for the old version's window place; none once the old version is gone.
std::optional<PanelPlace> await_take_over(const UniqueFd& channel);

// Tells the old version whether the update file is in the program's place (no reason) or not;
// false when the old version is gone.
bool report_trial_outcome(const UniqueFd& channel, std::optional<std::string_view> not_installed);

}  // namespace qs
