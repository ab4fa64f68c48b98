// Runs a program where memfd_create fails, as some sandboxes make it.
//
//   without_memory_files <program> [arguments...]
#include <unistd.h>

#include <cstdio>

#include "test_support/refuse_memory_files.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: without_memory_files <program> [arguments...]\n");
    return 2;
  }
  if (!qs::refuse_memory_files()) {
    std::perror("without_memory_files: seccomp");
    return 1;
  }
  execv(argv[1], argv + 1);
  std::perror("without_memory_files: exec");
  return 1;
}
