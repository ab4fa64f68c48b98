// The shell's own operations that the page may call, as "shell:<name>".
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/text_result.h"

namespace qs {

// What an operation does with its call: answers it now with this JSON text, or keeps the call's
// responder to answer through it later (kAnswersLater). An error is the call's failure text.
using OperationAnswer = TextResult<std::optional<std::string>>;
inline constexpr std::nullopt_t kAnswersLater = std::nullopt;
inline constexpr char kNullAnswer[] = "null";

// The names of every operation the shell has, in byte order: the page's grant is these.
std::span<const std::string_view> shell_operation_names();

struct Call;
struct ShellState;

// Runs the operation, granted to the page already, once its arguments are read; a name the shell
// does not have is refused.
OperationAnswer run_shell_operation(ShellState& state, std::string_view operation, Call& call);

}  // namespace qs
