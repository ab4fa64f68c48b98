// Threads started with pthreads: a start that fails is an error value, and the stack size can be
// chosen.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <expected>
#include <functional>
#include <string>

#include "platform/text_result.h"

namespace qs {

// A started thread that is waited for: by `join`, else when the handle goes.
class JoinableThread {
 public:
  explicit JoinableThread(pthread_t thread) : thread_(thread) {}
  JoinableThread(JoinableThread&& other) noexcept : thread_(other.thread_), joinable_(other.joinable_) {
    other.joinable_ = false;
  }
  JoinableThread& operator=(JoinableThread&&) = delete;
  ~JoinableThread() { join(); }

  void join();

 private:
  pthread_t thread_;
  bool joinable_ = true;
};

// Starts `body` on a new detached thread. Fails with the OS error's text.
TextResult<void> start_detached_thread(std::function<void()> body);

// Starts `body` on a new thread that is waited for. Fails with the OS error's text.
TextResult<JoinableThread> start_joinable_thread(std::function<void()> body);

// Runs `body` on a new thread with a stack of `stack_bytes` and waits for it to end. Fails with
// the OS error's text when the thread cannot be started.
TextResult<void> run_on_thread_with_stack(std::size_t stack_bytes, std::function<void()> body);

}  // namespace qs
