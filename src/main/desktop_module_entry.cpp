#include "main/desktop_module.h"
#include "main/desktop_start.h"

#ifdef QS_TEST_BUILD
#include "shell/gtk/webdriver/webdriver_automation.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ranges>
#include <string_view>

namespace {

// The new version stops itself at each moment that the test names (separated by commas), for the
// test to act there and let it go on (SIGCONT) or end it.
void stop_at_trial_moment(std::string_view moment) {
  const char* at = std::getenv("QS_TEST_TRIAL_STOP_AT");
  if (at == nullptr) return;
  for (const auto named : std::views::split(std::string_view(at), ',')) {
    if (std::string_view(named) == moment) raise(SIGSTOP);
  }
}

}  // namespace
#endif

#include <string>
#include <vector>

// Everything else in the module is hidden: its copies of the core libraries stay its own.
extern "C" [[gnu::visibility("default")]] int quillstacks_desktop_main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
#ifdef QS_TEST_BUILD
  qs::TestBuild test_build{qs::allow_webdriver_automation, stop_at_trial_moment, qs::test_updater_config(),
                           std::nullopt, qs::library_steps_from_environment()};
  // The end-to-end tests wait less long for a new version that never confirms its start.
  if (const char* wait = std::getenv("QS_TEST_START_CONFIRMATION_MS")) {
    test_build.updater.start_confirmation_wait = std::chrono::milliseconds(std::atol(wait));
  }
#ifdef QS_TEST_VERSION
  test_build.version = qs::parse_version(QS_TEST_VERSION);
#endif
  qs::run_desktop(std::move(args), &test_build);
#else
  qs::run_desktop(std::move(args), nullptr);
#endif
}
