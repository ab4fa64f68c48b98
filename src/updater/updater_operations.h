// The updater's operations of the page, which the shell runs as its updater service's.
#pragma once

#include <span>
#include <string_view>

#include "shell/core/call.h"
#include "shell/core/operation_table.h"
#include "shell/core/updater_service.h"
#include "updater/updater_state.h"

namespace qs {

// Their names, in byte order.
std::span<const std::string_view> updater_operation_names();

// Runs the operation, one of those names, once its arguments are read.
OperationAnswer run_updater_operation(UpdaterState& updater, const UpdaterHost& host, std::string_view operation,
                                      const Call& call);

}  // namespace qs
