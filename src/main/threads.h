// Threads started with pthreads: a start that fails is an error value, and the stack size can be
// chosen.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <string>

namespace qs {

// Starts `body` on a new detached thread. Fails with the OS error's text.
std::expected<void, std::string> start_detached_thread(std::function<void()> body);

// Runs `body` on a new thread with a stack of `stack_bytes` and waits for it to end. Fails with
// the OS error's text when the thread cannot be started.
std::expected<void, std::string> run_on_thread_with_stack(std::size_t stack_bytes, std::function<void()> body);

}  // namespace qs
