// Starting a program file in the place of this ending process: a restart, or an update's new
// program. Internal to the shell.
#pragma once

#include <filesystem>

#include "shell/app_state.h"

namespace qs {

// Releases the single-instance guard first, so that the new process becomes the instance instead
// of handing over to this ending one; then starts `program` with this run's arguments, detached,
// with the signals a shell would give it. A failed start writes one line to standard error. The
// caller ends this process right after.
void relaunch_program(AppState& state, const std::filesystem::path& program);

}  // namespace qs
