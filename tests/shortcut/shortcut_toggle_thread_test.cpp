#include "platform/text_result.h"
#include "shortcut/double_control_shortcut.h"

#include <gtest/gtest.h>

#include <atomic>
#include <expected>
#include <string>
#include <thread>
#include <vector>

#include "shortcut/toggle_channel.h"

namespace qs {
namespace {

TEST(ShortcutToggleThread, ReportsAFailedToggleAndServesTheNextRequest) {
  ToggleChannel requests;
  // Counted on the toggle thread, waited for here.
  std::atomic<int> toggles = 0;
  std::vector<std::string> shown;
  const ShortcutActions actions{
      .toggle_panel = [&toggles]() -> TextResult<void> {
        if (++toggles == 1) return std::unexpected(std::string("the main loop did not answer"));
        return {};
      },
      .show_error = [&shown](const std::string& message) { shown.push_back(message); },
  };
  ASSERT_TRUE(requests.try_send());
  testing::internal::CaptureStderr();
  std::thread toggler([&] { shortcut_toggle_thread(requests, actions); });
  while (toggles == 0) std::this_thread::yield();
  ASSERT_TRUE(requests.try_send());
  requests.close();
  toggler.join();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Could not toggle the panel: the main loop did not answer\n");
  EXPECT_EQ(toggles, 2);
  EXPECT_EQ(shown, std::vector<std::string>{"Could not toggle the panel: the main loop did not answer"});
}

}  // namespace
}  // namespace qs
