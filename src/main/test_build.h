// What the test builds of the program change in the packaged configuration: WebDriver automation
// of the page, the end-to-end tests' own update server (and, when a test asks for it through
// QS_TEST_START_CONFIRMATION_MS, a shorter wait for a new version's start), an update's new
// version held at the moments a test names in QS_TEST_TRIAL_STOP_AT, and, for the build that
// plays a newer release, the version. The shipped program has none of it.
#pragma once

#include "shell/core/app.h"

#include <optional>

namespace qs {

struct TestBuild {
  AutomationHook automation = nullptr;
  TrialMomentHook trial_moment = nullptr;
  UpdaterConfig updater;
  std::optional<SemVer> version;
};

// The tests' update server and keys, made when the test builds are built; linked into them only.
UpdaterConfig test_updater_config();

}  // namespace qs
