#include "shell/core/thread_pool.h"

#include <cstdio>
#include <exception>

#include "platform/thread_name.h"

namespace qs {

ThreadPool::ThreadPool(std::string thread_name, std::size_t max_threads)
    : thread_name_(std::move(thread_name)), max_threads_(max_threads) {}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (JoinableThread& thread : threads_) thread.join();
}

void ThreadPool::post(std::move_only_function<void()> work) {
  std::move_only_function<void()> dropped;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
    if (idle_ < queue_.size() && threads_.size() < max_threads_) {
      TextResult<JoinableThread> started = start_joinable_thread([this] { run(); });
      if (started) {
        threads_.push_back(std::move(*started));
      } else {
        std::fprintf(stderr, "%s: could not start a thread: %s\n", thread_name_.c_str(), started.error().c_str());
        // Work that waits for no thread at all would never run; dropping it answers its call.
        if (threads_.empty()) {
          dropped = std::move(queue_.back());
          queue_.pop_back();
        }
      }
    }
  }
  wake_.notify_one();
}

void ThreadPool::run() {
  set_current_thread_name(thread_name_);
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    --idle_;
    if (queue_.empty()) return;  // stopping, and nothing is left to run
    std::move_only_function<void()> work = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    try {
      work();
    } catch (const std::exception& e) {
      // Work that throws is a fault of its own; the thread carries on with the next.
      std::fprintf(stderr, "%s: work failed: %s\n", thread_name_.c_str(), e.what());
    } catch (...) {
      std::fprintf(stderr, "%s: work failed\n", thread_name_.c_str());
    }
    lock.lock();
  }
}

}  // namespace qs
