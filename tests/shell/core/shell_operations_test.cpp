#include "shell/core/shell_operations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "shell/core/app_context.h"

namespace qs {
namespace {

TEST(ShellOperations, AreEighteenDistinctNamesInByteOrder) {
  const std::span<const std::string_view> names = shell_operation_names();
  EXPECT_EQ(names.size(), 18u);
  EXPECT_TRUE(std::ranges::adjacent_find(names, std::greater_equal<>()) == names.end());
  EXPECT_EQ(names.front(), "clipboard.writeText");
  EXPECT_EQ(names.back(), "window.startDragging");
}

TEST(ShellOperations, AreWhatThePageOfMainIsGranted) {
  const AppContext context = build_app_context(PageAssets{});
  std::vector<std::string_view> granted;
  for (const PermissionGrant& grant : context.page_permissions) {
    EXPECT_EQ(grant.window, "main");
    granted.push_back(grant.operation);
  }
  EXPECT_TRUE(std::ranges::equal(granted, shell_operation_names()));
  EXPECT_TRUE(is_granted(context, "window.setSize", "main"));
  EXPECT_FALSE(is_granted(context, "window.maximize", "main"));
  EXPECT_FALSE(is_granted(context, "window.setSize", "settings"));
}

}  // namespace
}  // namespace qs
