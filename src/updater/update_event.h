// What the program hears of an update's installation, to keep a record of each step, and where a
// test may hold it.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

namespace qs {

enum class UpdateStep {
  Staged,        // the update file is written beside the program
  TrialStarted,  // the new version is started from it
  Confirmed,     // the new version has come up (told by the new version)
  Installed,     // the update file is in the program's place (told by the new version)
  RolledBack,    // the program stays as it was: `reason`
};

struct UpdateEvent {
  UpdateStep step;
  std::string from;    // the old version
  std::string to;      // the new version
  std::string reason;  // RolledBack only
  pid_t trial = 0;     // TrialStarted only: the new version's process
};

using UpdateEventHandler = std::function<void(const UpdateEvent& event)>;

// Test builds only: called at the named moments of an update's new version ("start", "rename",
// "renamed"), where a test may hold it.
using TrialMomentHook = void (*)(std::string_view moment);

}  // namespace qs
