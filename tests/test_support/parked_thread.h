// Whether a thread of this process waits in the futex system call, where std::atomic::wait,
// condition variables and joins park it: a test's way to know that another thread has got as far
// as its wait, without a sleep.
#pragma once

#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace qs {

inline bool parked_in_futex(pid_t thread) {
  std::ifstream syscall("/proc/self/task/" + std::to_string(thread) + "/syscall");
  long number = -1;
  return syscall >> number && number == SYS_futex;
}

}  // namespace qs
