#include "platform/exit_signals.h"

#include <semaphore.h>
#include <time.h>

#include <cerrno>
#include <csignal>
#include <mutex>

namespace qs {

namespace {

// Posted by a signal handler, which may do little else.
sem_t wake;
std::once_flag wake_made;

void make_wake() {
  std::call_once(wake_made, [] { ::sem_init(&wake, 0, 0); });
}

extern "C" void on_exit_signal(int) {
  const int saved = errno;
  ::sem_post(&wake);
  errno = saved;
}

}  // namespace

void take_exit_signals() {
  make_wake();
  struct sigaction action {};
  action.sa_handler = on_exit_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

void end_exit_wait() {
  make_wake();
  ::sem_post(&wake);
}

void exit_wait(std::chrono::steady_clock::time_point deadline) {
  make_wake();
  const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch()).count();
  const timespec until{static_cast<time_t>(since / 1'000'000'000), static_cast<long>(since % 1'000'000'000)};
  // The steady clock is the monotonic one.
  while (::sem_clockwait(&wake, CLOCK_MONOTONIC, &until) != 0 && errno == EINTR) {
  }
}

}  // namespace qs
