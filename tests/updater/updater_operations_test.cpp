// The updater's operations of the page, as the shell runs them through its updater service.
#include "updater/updater_operations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "shell/core/app_context.h"
#include "shell/core/shell_operations.h"
#include "shell/core/shell_state.h"
#include "test_support/recording_engine.h"
#include "updater/shell_updater.h"

namespace qs {
namespace {

std::vector<std::string> texts(std::span<const std::string_view> names) { return {names.begin(), names.end()}; }

TEST(UpdaterOperations, AreTheFourThatTheShellAndTheUpdaterShare) {
  EXPECT_EQ(texts(updater_operation_names()),
            (std::vector<std::string>{"resources.close", "updater.check", "updater.download", "updater.install"}));
  EXPECT_EQ(texts(ShellUpdater().operation_names()), texts(updater_operation_names()));
}

TEST(UpdaterOperations, WithTheShellsOwnAreExactlyWhatThePageOfMainIsGranted) {
  std::vector<std::string> runnable = texts(shell_operation_names());
  std::ranges::copy(texts(updater_operation_names()), std::back_inserter(runnable));
  std::ranges::sort(runnable);
  std::vector<std::string> granted;
  for (const PermissionGrant& grant : build_app_context(PageAssets{}).page_permissions) {
    granted.push_back(grant.operation);
  }
  EXPECT_EQ(granted, runnable);
}

struct ShellCase {
  std::string operation;
  nlohmann::json args;
  TextResult<std::optional<std::string>> answer;
};

TEST(UpdaterOperations, RunInTheShellThroughItsUpdaterService) {
  const ShellCase cases[] = {
      {"resources.close", {{"rid", 1}}, "null"},
      {"updater.download",
       {{"rid", 1}, {"timeout", 1000}, {"event", "e"}},
       std::unexpected(std::string("No update with the id 1 is held."))},
      {"updater.install", {{"rid", 2}}, std::unexpected(std::string("No update with the id 2 is held."))},
      {"updater.check", nlohmann::json::object(),
       std::unexpected(std::string("Missing argument `timeout` of command `shell:updater.check`."))},
  };
  auto state = std::make_shared<ShellState>();
  RecordingEngine& engine = record_engine(*state);
  state->updater = std::make_shared<ShellUpdater>();
  for (const ShellCase& c : cases) {
    SCOPED_TRACE(c.operation);
    Call call{"shell:" + c.operation, c.args, Responder(), nullptr};
    EXPECT_EQ(run_shell_operation(*state, c.operation, call), c.answer);
  }
  EXPECT_TRUE(engine.asked.empty());

  // Without an updater service the shell has none of them.
  state->updater = nullptr;
  Call call{"shell:resources.close", {{"rid", 1}}, Responder(), nullptr};
  EXPECT_EQ(
      run_shell_operation(*state, "resources.close", call),
      OperationAnswer(std::unexpected(std::string("The shell operation `shell:resources.close` is not allowed."))));
}

}  // namespace
}  // namespace qs
