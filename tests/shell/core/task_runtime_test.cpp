#include "shell/core/task_runtime.h"
#include "platform/text_result.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <latch>
#include <stdexcept>
#include <string>
#include <vector>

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

TEST(TaskRuntime, HandsOnAJobsFailureAsTheJobGaveIt) {
  // The install's own failure among them: a text on the heap, from a job whose value is a list of
  // paths.
  const std::vector<std::string> failures{
      "",
      "short",
      "No agent skill folders found. Looked for .agents/skills, .claude/skills, .codex/skills, "
      ".omp/agent/skills under /home/someone/a folder with a long name.",
      std::string(64 * 1024, 'x'),
  };
  TaskRuntime runtime;
  constexpr int kRounds = 50;
  std::vector<std::promise<TextResult<std::vector<std::filesystem::path>>>> done(failures.size() * kRounds);
  for (std::size_t i = 0; i < done.size(); ++i) {
    runtime.spawn_blocking<std::vector<std::filesystem::path>>(
        "install_agent_skill",
        [failure = failures[i % failures.size()]]() -> TextResult<std::vector<std::filesystem::path>> {
          return std::unexpected(failure);
        },
        [&answer = done[i]](TextResult<std::vector<std::filesystem::path>> result) {
          answer.set_value(std::move(result));
        });
  }
  for (std::size_t i = 0; i < done.size(); ++i) {
    const TextResult<std::vector<std::filesystem::path>> result = done[i].get_future().get();
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), failures[i % failures.size()]);
  }
}

TEST(TaskRuntime, HandsOnAJobsValue) {
  TaskRuntime runtime;
  std::promise<TextResult<std::vector<std::filesystem::path>>> done;
  runtime.spawn_blocking<std::vector<std::filesystem::path>>(
      "install_agent_skill",
      []() -> TextResult<std::vector<std::filesystem::path>> {
        return std::vector<std::filesystem::path>{"/home/someone/.codex/skills/quillstacks/SKILL.md"};
      },
      [&](TextResult<std::vector<std::filesystem::path>> result) { done.set_value(std::move(result)); });
  EXPECT_EQ(done.get_future().get(),
            (std::vector<std::filesystem::path>{"/home/someone/.codex/skills/quillstacks/SKILL.md"}));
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
