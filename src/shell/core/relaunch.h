// Starting a program file in the place of this ending process: a restart, or an update's new
// program (for the updater service); and, in the process so started, waiting for the one before
// it to end.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/text_result.h"

namespace qs {

// A descriptor of this process that stays open in the new one under the number `as` (3 or more).
struct KeptFd {
  int fd;
  int as;
};

// Starts `program` with this run's arguments `argv`, detached, with the signals a shell would
// give it and this process's environment with `mark` ("NAME=value") added, and the descriptors
// `kept`. The new process's id, or the system's text.
TextResult<pid_t> spawn_program(std::vector<std::string> argv, const std::filesystem::path& program, std::string mark,
                                std::span<const KeptFd> kept = {});

// Starts `program` with spawn_program and tells it that it follows this process. The
// single-instance guard is left as it is, so a program that runs on after a failed start (the
// system's text) is still the instance.
TextResult<void> relaunch_program(std::vector<std::string> argv, const std::filesystem::path& program);

// In a process that relaunch_program started: waits until the process that started it has ended,
// for a few seconds at most, so that this run's start comes after that run's exit. The mark goes
// from the environment first, so that nothing started from here inherits it. Any other start,
// and one whose parent is not the process named, goes on at once.
void follow_relaunching_process();

}  // namespace qs
