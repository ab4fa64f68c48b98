#include "platform/exit_signals.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace qs {
namespace {

using namespace std::chrono_literals;

// Far beyond what a test waits for: a wait that ends well before it was ended by something else.
constexpr auto kLongDeadline = 60s;

// In a child of its own, so that the signals taken over stay there: takes the signals over, says
// so through a pipe and waits; exits 0 when the wait ended long before its deadline.
pid_t waiting_child(int& ready) {
  int ends[2];
  if (::pipe(ends) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    take_exit_signals();
    (void)!::write(ends[1], "r", 1);
    const auto start = std::chrono::steady_clock::now();
    exit_wait(start + kLongDeadline);
    ::_exit(std::chrono::steady_clock::now() - start < kLongDeadline / 2 ? 0 : 3);
  }
  ::close(ends[1]);
  ready = ends[0];
  return child;
}

class ExitSignal : public testing::TestWithParam<int> {};

TEST_P(ExitSignal, EndsTheWaitAtOnceAndNothingElse) {
  int ready = -1;
  const pid_t child = waiting_child(ready);
  ASSERT_GT(child, 0);
  char byte = 0;
  ASSERT_EQ(::read(ready, &byte, 1), 1);
  ::close(ready);
  ASSERT_EQ(::kill(child, GetParam()), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

INSTANTIATE_TEST_SUITE_P(TermIntHup, ExitSignal, testing::Values(SIGTERM, SIGINT, SIGHUP));

TEST(ExitWait, EndsWhenTheWorkIsDone) {
  std::thread work([] { end_exit_wait(); });
  const auto start = std::chrono::steady_clock::now();
  exit_wait(start + kLongDeadline);
  EXPECT_LT(std::chrono::steady_clock::now() - start, kLongDeadline / 2);
  work.join();
}

TEST(ExitWait, EndsAtTheDeadlineWithoutEither) {
  const auto deadline = std::chrono::steady_clock::now() + 50ms;
  exit_wait(deadline);
  EXPECT_GE(std::chrono::steady_clock::now(), deadline);
}

}  // namespace
}  // namespace qs
