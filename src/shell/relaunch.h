// Starting a program file in the place of this ending process: a restart, or an update's new
// program. Internal to the shell.
#pragma once

#include <filesystem>

#include "shell/app_state.h"

namespace qs {

// Releases the single-instance guard first, so that the new process becomes the instance instead
// of handing over to this ending one; then starts `program` with this run's arguments, detached,
// with the signals a shell would give it. The caller ends this process right after a start, or,
// when it failed with the system's text, may take the guard again (retake_single_instance).
ShellResult<void> relaunch_program(AppState& state, const std::filesystem::path& program);

}  // namespace qs
