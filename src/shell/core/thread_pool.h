// A pool of named worker threads that grows on demand up to a bound.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/threads.h"

namespace qs {

class ThreadPool {
 public:
  ThreadPool(std::string thread_name, std::size_t max_threads);
  // Runs what is still queued, then joins every thread.
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // Never blocks: a new thread starts when none is idle and the bound allows it. Work that no
  // thread can take, as none could be started, is dropped after a line on standard error.
  void post(std::move_only_function<void()> work);

 private:
  void run();

  const std::string thread_name_;
  const std::size_t max_threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::move_only_function<void()>> queue_;
  std::vector<JoinableThread> threads_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace qs
