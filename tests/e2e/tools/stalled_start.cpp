// A program that starts and never comes up: it says that it runs on standard output, then waits
// until it is ended. Offered as an update, it never confirms its start.
#include <unistd.h>

#include <cstdio>

int main() {
  std::printf("stalled start %d\n", static_cast<int>(getpid()));
  std::fflush(stdout);
  for (;;) pause();
}
