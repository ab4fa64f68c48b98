// The new version's side of an update's trial (see update_trial.h): from its first instruction it
// is the program file that the old version handed it, and it takes over from the old version once
// it has come up, whether the old one hands over or is gone. Internal to the shell.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/held_files.h"
#include "platform/text_result.h"
#include "platform/unique_fd.h"
#include "shell/core/update_trial.h"

namespace qs {

struct ShellState;

struct TrialRun {
  std::string from_version;
  UniqueFd channel;
  HeldFile update_file;
  bool confirmed = false;
  // The old version went without a word while this one had not confirmed yet.
  bool alone_after_confirming = false;
};

// Hears from the old version on a thread of its own: once it has handed over (the update file is
// then put in place at once, on that thread) or is gone, this program takes over on the main loop
// and takes the single-instance hand-overs.
TextResult<void> watch_old_version(const std::shared_ptr<ShellState>& state);

// Once the setup step has run: tells the old version, and takes over if it may already.
void confirm_trial(ShellState& state);

}  // namespace qs
