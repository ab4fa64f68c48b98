// What the test builds of the program change in the packaged configuration: WebDriver automation
// of the page, the end-to-end tests' own update server (and, when a test asks for it through
// QS_TEST_START_CONFIRMATION_MS, a shorter wait for a new version's start), an update's new
// version held at the moments a test names in QS_TEST_TRIAL_STOP_AT, for the build that plays a
// newer release the version, and steps of the tests' own at chosen points of the library work.
// The shipped program has none of it.
#pragma once

#include "main/library_state.h"
#include "shell/core/app.h"
#include "updater/update_event.h"

#include <optional>

namespace qs {

struct TestBuild {
  AutomationHook automation = nullptr;
  TrialMomentHook trial_moment = nullptr;
  UpdaterConfig updater;
  std::optional<SemVer> version;
  LibrarySteps library_steps;
};

// The tests' update server and keys, made when the test builds are built; linked into them only.
UpdaterConfig test_updater_config();

// Steps that an end-to-end test asks for, through QS_TEST_LIBRARY_STEPS (a folder): at a point of
// the library work whose name a FIFO there has ("opened", "before-transaction", "before-commit",
// "committed", "watcher-reading"), the program waits until the test has opened that FIFO for
// writing and closed it again, once. Linked into the test builds only.
LibrarySteps library_steps_from_environment();

}  // namespace qs
