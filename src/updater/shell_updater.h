// The updater service that the shell runs (see shell/core/updater_service.h): the page's
// operations "updater.check", "updater.download", "updater.install" and "resources.close", and
// the new version's side of an update's trial.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "shell/core/updater_service.h"
#include "updater/update_event.h"
#include "updater/updater_state.h"

namespace qs {

class ShellUpdater final : public UpdaterService {
 public:
  explicit ShellUpdater(TrialMomentHook trial_moment = nullptr);

  // The program hears of each step of an update's installation from now on, on the main loop;
  // its setup step sets this, before the new version of an update confirms its start.
  void set_event_handler(UpdateEventHandler handler);

  std::span<const std::string_view> operation_names() const override;
  OperationAnswer run_operation(const UpdaterHost& host, std::string_view operation, const Call& call) override;
  std::optional<TakeOver> take_over(const std::filesystem::path& own_file) override;
  TextResult<void> built(const UpdaterHost& host) override;
  void set_up(const UpdaterHost& host) override;

 private:
  std::shared_ptr<UpdaterState> state_;
};

}  // namespace qs
