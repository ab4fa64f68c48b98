// The updater service's own state: the program's handler of its records, the updates held for
// the page, and the trial of a start that is an update's new version. Internal to the updater.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/held_files.h"
#include "platform/unique_fd.h"
#include "updater/update_event.h"
#include "updater/updater.h"

namespace qs {

// An update that a check found, held for the page under an id until it is released.
struct HeldUpdate {
  AvailableUpdate update;
  std::shared_ptr<const std::string> package;  // verified; none until a download completed
  bool busy = false;                           // a download or an install is under way
};

// The new version's side of an update's trial (see trial_takeover.h).
struct TrialRun {
  std::string from_version;
  UniqueFd channel;
  HeldFile update_file;
  bool confirmed = false;
  // The old version went without a word while this one had not confirmed yet.
  bool alone_after_confirming = false;
};

struct UpdaterState : std::enable_shared_from_this<UpdaterState> {
  TrialMomentHook trial_moment = nullptr;
  // A start on trial as an update's new version, from the build on; none for any other start.
  std::unique_ptr<TrialRun> trial;

  // Main loop only from here on.
  UpdateEventHandler on_update_event;
  std::map<std::int64_t, std::shared_ptr<HeldUpdate>> updates;
  std::int64_t last_update_id = 0;
};

}  // namespace qs
