/*
 * Checks three ways to start a thread: with a given stack size and a wait for its end, detached,
 * and joinable. The bodies report through captured variables or a promise, and each test waits for
 * its thread before it reads them.
 */
#include "platform/threads.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace qs {
namespace {

TEST(RunOnThreadWithStack, RunsTheBodyWithThatStackAndWaits) {
  std::size_t stack = 0;
  bool other_thread = false;
  const pthread_t caller = pthread_self();
  const auto ran = run_on_thread_with_stack(8 * 1024 * 1024, [&] {
    other_thread = !pthread_equal(pthread_self(), caller);
    pthread_attr_t attributes;
    // A failed assertion here leaves only the lambda; stack then stays 0 and the size check below
    // fails too.
    ASSERT_EQ(pthread_getattr_np(pthread_self(), &attributes), 0);
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
  });
  ASSERT_TRUE(ran) << ran.error();
  EXPECT_TRUE(other_thread);
  EXPECT_GE(stack, 8u * 1024 * 1024);
}

TEST(RunOnThreadWithStack, AStackTooSmallToStartIsTheOsError) {
  // One byte is below the smallest stack a thread may have, which pthreads answers with EINVAL,
  // code 22.
  const auto ran = run_on_thread_with_stack(1, [] { ADD_FAILURE() << "the body ran"; });
  ASSERT_FALSE(ran);
  EXPECT_EQ(ran.error(), "Invalid argument (os error 22)");
}

TEST(StartDetachedThread, RunsTheBody) {
  std::promise<int> done;
  auto result = done.get_future();
  ASSERT_TRUE(start_detached_thread([&done] { done.set_value(7); }));
  // A detached thread cannot be joined, so get() is what waits for the body.
  EXPECT_EQ(result.get(), 7);
}

TEST(StartJoinableThread, JoinWaitsForTheBody) {
  std::atomic<bool> ended = false;
  auto thread = start_joinable_thread([&ended] {
    // The pause makes it likely that join() is reached while the body still runs; a join that did
    // not wait would then find false.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ended = true;
  });
  ASSERT_TRUE(thread) << thread.error();
  thread->join();
  EXPECT_TRUE(ended);
}

}  // namespace
}  // namespace qs
