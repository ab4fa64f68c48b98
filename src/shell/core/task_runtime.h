// The asynchronous runtime: worker threads for tasks, and a larger pool of blocking workers for
// work that waits (the library lock, the disk). The main loop never waits on either.
#pragma once

#include <exception>
#include <expected>
#include <functional>
#include <string>

#include "platform/text_result.h"
#include "shell/core/thread_pool.h"

namespace qs {

class TaskRuntime {
 public:
  TaskRuntime();

  // Runs the task on a runtime worker.
  void spawn(std::move_only_function<void()> task);

  // Runs the job on a blocking worker, then `then` on a runtime worker with the job's result, a
  // failure as the job gave it. A job that ends without a result (it threw) gives `then` the
  // failure text "The task <task> ended without a result: <message>".
  template <typename T>
  void spawn_blocking(std::string task, std::move_only_function<TextResult<T>()> job,
                      std::move_only_function<void(TextResult<T>)> then);

 private:
  // Declared first, so destroyed last: blocking jobs hand their results on to it.
  ThreadPool workers_;
  ThreadPool blocking_;
};

template <typename T>
void TaskRuntime::spawn_blocking(std::string task, std::move_only_function<TextResult<T>()> job,
                                 std::move_only_function<void(TextResult<T>)> then) {
  blocking_.post([this, task = std::move(task), job = std::move(job), then = std::move(then)]() mutable {
    TextResult<T> result = [&]() -> TextResult<T> {
      try {
        return job();
      } catch (const std::exception& e) {
        return std::unexpected("The task " + task + " ended without a result: " + e.what());
      } catch (...) {
        return std::unexpected("The task " + task + " ended without a result.");
      }
    }();
    workers_.post([then = std::move(then), result = std::move(result)]() mutable { then(std::move(result)); });
  });
}

}  // namespace qs
