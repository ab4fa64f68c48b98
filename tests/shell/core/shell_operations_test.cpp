#include "shell/core/shell_operations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/core/app_context.h"

namespace qs {
namespace {

// The page of `main` may call exactly these, in this order: the shell's own and its updater
// service's.
const std::vector<std::string> kGranted = {
    "clipboard.writeText", "event.listen",         "event.unlisten",       "resources.close",       "updater.check",
    "updater.download",    "updater.install",      "webview.setZoom",      "window.currentMonitor", "window.hide",
    "window.innerSize",    "window.outerPosition", "window.outerSize",     "window.scaleFactor",    "window.setMinSize",
    "window.setPosition",  "window.setSize",       "window.startDragging",
};

TEST(ShellOperations, AreTheFourteenOfTheShellItself) {
  const std::span<const std::string_view> names = shell_operation_names();
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()),
            (std::vector<std::string>{
                "clipboard.writeText", "event.listen", "event.unlisten", "webview.setZoom", "window.currentMonitor",
                "window.hide", "window.innerSize", "window.outerPosition", "window.outerSize", "window.scaleFactor",
                "window.setMinSize", "window.setPosition", "window.setSize", "window.startDragging"}));
}

TEST(ShellOperations, AreWhatThePageOfMainIsGranted) {
  const AppContext context = build_app_context(PageAssets{});
  std::vector<std::string> granted;
  for (const PermissionGrant& grant : context.page_permissions) {
    EXPECT_EQ(grant.window, "main");
    granted.push_back(grant.operation);
  }
  EXPECT_EQ(granted, kGranted);
  EXPECT_TRUE(is_granted(context, "window.setSize", "main"));
  EXPECT_FALSE(is_granted(context, "window.maximize", "main"));
  EXPECT_FALSE(is_granted(context, "window.setSize", "settings"));
}

}  // namespace
}  // namespace qs
