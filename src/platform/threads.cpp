/*
 * Moves a callable to the heap, hands it to a new pthread and reports a failed start as text. The
 * three ways to start a thread share start_thread and differ in stack size and in whether the
 * thread is detached.
 */
#include "platform/threads.h"

#include "platform/os_error.h"
#include "platform/text_result.h"
#include "platform/try.h"

#include <memory>

namespace qs {

namespace {

// Takes ownership of the callable, so it is destroyed on the new thread once the body returns.
void* run_body(void* raw) {
  const std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(raw));
  (*body)();
  return nullptr;
}

enum class Detached { No, Yes };

// Starts the thread; on success the thread owns `body`.
TextResult<pthread_t> start_thread(std::function<void()> body, std::size_t stack_bytes, Detached detached) {
  pthread_attr_t attributes;
  if (const int error = pthread_attr_init(&attributes); error != 0) return std::unexpected(os_error_text(error));
  int error = 0;
  // A size of 0 keeps the default stack.
  if (stack_bytes != 0) error = pthread_attr_setstacksize(&attributes, stack_bytes);
  if (error == 0 && detached == Detached::Yes)
    error = pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_t thread{};
  auto owned = std::make_unique<std::function<void()>>(std::move(body));
  if (error == 0) error = pthread_create(&thread, &attributes, run_body, owned.get());
  pthread_attr_destroy(&attributes);
  if (error != 0) return std::unexpected(os_error_text(error));
  // Released only after a successful start; on a failure run_body never runs and `owned` still
  // frees the callable.
  owned.release();
  return thread;
}

}  // namespace

void JoinableThread::join() {
  if (!joinable_) return;
  // Cleared so that the destructor does not join again after an explicit join, which pthreads
  // leaves undefined.
  joinable_ = false;
  pthread_join(thread_, nullptr);
}

TextResult<void> start_detached_thread(std::function<void()> body) {
  QS_TRY(start_thread(std::move(body), 0, Detached::Yes));
  return {};
}

TextResult<JoinableThread> start_joinable_thread(std::function<void()> body) {
  return JoinableThread(QS_TRY(start_thread(std::move(body), 0, Detached::No)));
}

TextResult<void> run_on_thread_with_stack(std::size_t stack_bytes, std::function<void()> body) {
  // The join comes before the return, so `body` may refer to the caller's local variables.
  JoinableThread(QS_TRY(start_thread(std::move(body), stack_bytes, Detached::No))).join();
  return {};
}

}  // namespace qs
