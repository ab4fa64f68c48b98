#include <gtest/gtest.h>

#include "shell/app_context.h"
#include "shell/app_state.h"

namespace qs {
namespace {

TEST(ShellOperations, EveryGrantedOperationIsHandledOrRefusedOnPurpose) {
  const AppContext context = build_app_context(PageAssets{});
  ASSERT_FALSE(context.page_permissions.empty());
  for (const PermissionGrant& grant : context.page_permissions) {
    EXPECT_TRUE(has_shell_operation(grant.operation)) << grant.operation;
  }
  EXPECT_FALSE(has_shell_operation("window.maximize"));
}

}  // namespace
}  // namespace qs
