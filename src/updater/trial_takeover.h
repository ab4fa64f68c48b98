// The new version's side of an update's trial (see update_trial.h): from its first instruction it
// is the program file that the old version handed it, and it takes over from the old version once
// it has come up, whether the old one hands over or is gone. Internal to the updater.
#pragma once

#include <memory>

#include "platform/text_result.h"
#include "shell/core/updater_service.h"
#include "updater/updater_state.h"

namespace qs {

// Hears from the old version on a thread of its own: once it has handed over (the update file is
// then put in place at once, on that thread) or is gone, this program takes over on the main loop
// and takes the single-instance hand-overs.
TextResult<void> watch_old_version(const std::shared_ptr<UpdaterState>& updater, const UpdaterHost& host);

// Once the setup step has run: tells the old version, and takes over if it may already.
void confirm_trial(UpdaterState& updater, const UpdaterHost& host);

}  // namespace qs
