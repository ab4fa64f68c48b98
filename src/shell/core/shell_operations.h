// The shell's own operations that the page may call, as "shell:<name>".
#pragma once

#include <span>
#include <string_view>

#include "shell/core/operation_table.h"

namespace qs {

// The names of the shell's own operations, in byte order; its updater service has its own (see
// updater_host.h).
std::span<const std::string_view> shell_operation_names();

struct Call;
struct ShellState;

// Runs the operation, the shell's own or its updater service's, granted to the page already, once
// its arguments are read; a name that neither has is refused.
OperationAnswer run_shell_operation(ShellState& state, std::string_view operation, Call& call);

}  // namespace qs
