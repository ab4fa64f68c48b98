// The single-instance guard as the updater's host offers it: its handles and its hand-overs, or
// nothing where the program holds no guard.
#include <gtest/gtest.h>

#include <memory>
#include <variant>

#include "shell/core/shell_state.h"
#include "shell/core/updater_service.h"
#include "test_support/temp_dir.h"

namespace qs {
namespace {

TEST(UpdaterHostGuard, WithoutAGuardTheHandlesAreNoneAndTheRestDoesNothing) {
  const UpdaterHost host(std::make_shared<ShellState>());
  const GuardHandles handles = host.guard_handles();
  EXPECT_EQ(handles.lock, -1);
  EXPECT_EQ(handles.listener, -1);
  host.pause_hand_overs();
  host.share_guard(true);
  EXPECT_TRUE(host.resume_hand_overs());
}

TEST(UpdaterHostGuard, WithAGuardTheHandlesAreItsOwn) {
  const TempDir folder;
  auto state = std::make_shared<ShellState>();
  GuardOutcome outcome =
      take_single_instance_guard(folder.path(), "local.test", {{"first"}, "/"}, [](SecondStart) {}).value();
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<SingleInstanceGuard>>(outcome));
  state->single_instance = std::get<std::unique_ptr<SingleInstanceGuard>>(std::move(outcome));
  const UpdaterHost host(state);
  const GuardHandles handles = host.guard_handles();
  EXPECT_EQ(handles.lock, state->single_instance->lock_fd());
  EXPECT_EQ(handles.listener, state->single_instance->listener_fd());
  EXPECT_GE(handles.lock, 0);
  EXPECT_GE(handles.listener, 0);
  host.pause_hand_overs();
  EXPECT_TRUE(host.resume_hand_overs());
}

}  // namespace
}  // namespace qs
