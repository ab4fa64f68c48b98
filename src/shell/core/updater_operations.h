// The updater's operations of the page, in the shell's table of operations.
#pragma once

#include "shell/core/call.h"
#include "shell/core/shell_operations.h"

namespace qs {

struct ShellState;

OperationAnswer updater_check(ShellState& state, const Call& call);
OperationAnswer updater_download(ShellState& state, const Call& call);
OperationAnswer updater_install(ShellState& state, const Call& call);
OperationAnswer resources_close(ShellState& state, const Call& call);

}  // namespace qs
