#include "shell/core/task_runtime.h"
#include "platform/text_result.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <future>
#include <latch>
#include <stdexcept>

namespace qs {
namespace {

std::string thread_name() {
  char name[16] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  return name;
}

TEST(TaskRuntime, RunsTheJobOnABlockingWorkerAndItsResultOnARuntimeWorker) {
  TaskRuntime runtime;
  std::promise<std::pair<std::string, std::string>> done;
  std::string job_thread;
  runtime.spawn_blocking<int>(
      "load_library",
      [&] {
        job_thread = thread_name();
        return 42;
      },
      [&](TextResult<int> result) {
        done.set_value({std::to_string(result.value()) + " " + job_thread, thread_name()});
      });
  const auto [result, then_thread] = done.get_future().get();
  EXPECT_EQ(result, "42 qs-blocking");
  EXPECT_EQ(then_thread, "qs-worker");
}

TEST(TaskRuntime, ReportsAJobThatEndedWithoutAResult) {
  TaskRuntime runtime;
  std::promise<TextResult<int>> done;
  runtime.spawn_blocking<int>(
      "compose_draft", []() -> int { throw std::runtime_error("out of memory"); },
      [&](TextResult<int> result) { done.set_value(result); });
  EXPECT_EQ(done.get_future().get().error(), "The task compose_draft ended without a result: out of memory");
}

TEST(TaskRuntime, RunsManyWaitingJobsAtOnce) {
  TaskRuntime runtime;
  // Every job waits for all of them to have started: only a pool that grows lets them finish.
  constexpr int kJobs = 8;
  std::latch started(kJobs);
  std::promise<void> all_done;
  std::atomic<int> finished = 0;
  for (int i = 0; i < kJobs; ++i) {
    runtime.spawn_blocking<int>(
        "wait",
        [&] {
          started.arrive_and_wait();
          return 0;
        },
        [&](TextResult<int>) {
          if (++finished == kJobs) all_done.set_value();
        });
  }
  all_done.get_future().wait();
  EXPECT_EQ(finished, kJobs);
}

}  // namespace
}  // namespace qs
