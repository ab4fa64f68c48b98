/*
 * Runs the program as a child process, cuts it short with SIGKILL and reads what state the library
 * file is in afterwards. The two killing functions start the child, wait for a delay or for a
 * write, send the signal, collect the child and tell whether the signal was what ended it. After
 * that examine_library can open the file, check it and turn its content into text that can be
 * compared. When a pipe, a watch or the child itself cannot be set up, the whole test program
 * aborts.
 */
#include "library_states.h"

#include "library/logical_schema.h"
#include "library/old_library_fixture.h"
#include "library/sqlite.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace qs {

namespace {

// Standard output goes to `output` when it is given, else to /dev/null.
pid_t spawn(const std::vector<std::string>& args, const std::string& input_file, int output = -1) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input_file.empty() ? "/dev/null" : input_file.c_str(),
                                   O_RDONLY, 0);
  if (output >= 0) {
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  // The pointers refer to the strings in args, which outlive the call; posix_spawn takes them as
  // non-const for historical reasons of its interface.
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // argv[0] is used as a path and not searched for in PATH, and the child gets this process's
  // environment.
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) std::abort();
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int wait_for(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

}  // namespace

LibraryFileState examine_library(const std::string& path) {
  // Write access is needed here, because SQLite can roll back a journal left by a killed run only
  // through a connection that may write.
  auto connection = Connection::open(path, Connection::Access::ReadWriteCreate);
  if (!connection) return {"cannot open: " + debug_text(connection.error()), ""};
  LibraryFileState state;
  const std::vector<std::string> integrity = first_column(*connection, "PRAGMA integrity_check");
  // A sound file gives exactly one row, "ok"; otherwise the rows describe the damage and are
  // joined into the problem text.
  if (integrity != std::vector<std::string>{"ok"}) {
    state.problem = "integrity_check:";
    for (const std::string& line : integrity) state.problem += " " + line;
    return state;
  }
  // integrity_check does not look at foreign keys, so they need this query, which gives a row for
  // each violation.
  if (!first_column(*connection, "SELECT \"table\" FROM pragma_foreign_key_check").empty()) {
    state.problem = "foreign_key_check finds rows";
    return state;
  }
  // Times are masked because two runs of the same command happen at different moments and would
  // otherwise never compare equal.
  state.content = database_content(*connection, Times::Masked);
  return state;
}

bool run_and_kill(const std::vector<std::string>& args, const std::string& input_file,
                  std::chrono::microseconds delay) {
  int answer[2];
  // O_CLOEXEC keeps both pipe ends out of the child, except for the copy made as its standard
  // output.
  if (::pipe2(answer, O_CLOEXEC) != 0) std::abort();
  const pid_t pid = spawn(args, input_file, answer[1]);
  ::close(answer[1]);
  std::this_thread::sleep_for(delay);
  ::kill(pid, SIGKILL);
  // The read end stays open until the child is collected; closed earlier, it would let a write end
  // the child with SIGPIPE instead.
  const int status = wait_for(pid);
  ::close(answer[0]);
  // A child that ended during the delay keeps its process id until it is waited for, so the kill
  // does nothing and the status shows a normal exit, which gives false.
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

bool run_and_kill_at_first_write(const std::vector<std::string>& args, const std::string& input_file,
                                 const std::string& written_file) {
  const int watch = ::inotify_init1(IN_CLOEXEC);
  // The watch is in place before the child starts, so that its first write cannot be missed.
  if (watch < 0 || ::inotify_add_watch(watch, written_file.c_str(), IN_MODIFY) < 0) std::abort();
  int answer[2];
  if (::pipe2(answer, O_CLOEXEC) != 0) std::abort();
  const pid_t pid = spawn(args, input_file, answer[1]);
  ::close(answer[1]);
  pollfd written{.fd = watch, .events = POLLIN, .revents = 0};
  // A write and the end of the 60,000 ms both lead on to the kill; only an interrupted wait starts
  // again, with the full minute.
  while (::poll(&written, 1, 60'000) < 0 && errno == EINTR) {
  }
  ::kill(pid, SIGKILL);
  const int status = wait_for(pid);
  ::close(answer[0]);
  ::close(watch);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

std::chrono::microseconds time_whole_run(const std::vector<std::string>& args, const std::string& input_file) {
  const auto start = std::chrono::steady_clock::now();
  // The time covers the start and exit of the process as well, just as the delay of run_and_kill
  // counts from the spawn.
  wait_for(spawn(args, input_file));
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
}

std::string describe(const KillFigures& f) {
  return "tried " + std::to_string(f.tried) + ", held " + std::to_string(f.held) + " (before the commit " +
         std::to_string(f.still_before) + " with a journal left " + std::to_string(f.journals) + ", after it " +
         std::to_string(f.already_after) + ", of which finished " + std::to_string(f.finished) + ")";
}

}  // namespace qs
