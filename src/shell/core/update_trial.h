// An update's new program on trial. The running program starts the update file beside it (see
// updater.h) as the new version; the new program confirms its start once its setup step has run,
// and only then is the file put in the program's place. The program file is never touched before
// that, so a new version that does not come up, or the end of either process at any moment,
// leaves it as it was; what a killed process leaves beside it is a leftover that a later start
// removes. Internal to the shell.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/text_result.h"
#include "platform/unique_fd.h"

namespace qs {

struct UpdateTrial {
  pid_t pid = -1;         // -1 once it has been waited for
  UniqueFd confirmation;  // the byte of the new program's confirmation arrives here
};

// Starts the update file as the new version with this run's arguments `argv`, and tells it that it
// is on trial. The system's text when it cannot be started.
TextResult<UpdateTrial> start_update_trial(std::vector<std::string> argv, const std::filesystem::path& update_file);

// True when the new program confirmed its start within `bound`. Otherwise it has ended, or it is
// ended now, and it is waited for.
bool await_update_trial(UpdateTrial& trial, std::chrono::milliseconds bound);

// Ends the new program, unless that has been done, and waits for it.
void end_update_trial(UpdateTrial& trial);

// In a program started as a trial: the program file that it is to become, and where it confirms.
struct TrialStart {
  std::filesystem::path program;
  UniqueFd confirmation;
};

// The trial of this start, when the process that started it, its parent, did so as one from the
// update file `own_file`; nothing for any other start. The mark goes from the environment first,
// so that nothing started from here inherits it.
std::optional<TrialStart> take_update_trial(const std::filesystem::path& own_file);

// Tells the program that started this one that it has come up.
void confirm_update_trial(UniqueFd& confirmation);

}  // namespace qs
