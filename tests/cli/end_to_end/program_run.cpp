/*
 * Starts a program as a child process, feeds it a string on standard input and gathers its
 * standard output, standard error and exit code. Each stream has its own pipe, and a single poll
 * loop serves them until none is left to read or write; then the child is waited for. The parent
 * must close its copies of the child's pipe ends before that loop, or end of file would not
 * arrive.
 */
#include "program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

extern char** environ;

namespace qs {

ProgramRun run_program(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                       Output output, const std::function<void()>& input_written) {
  int in[2], out[2], err[2];
  // O_CLOEXEC keeps children started by other threads at the same moment from inheriting these
  // ends; one that held out[1] would delay end of file here.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) std::abort();
  bool out_open = true;
  if (output == Output::ClosedPipe) {
    close(out[0]);
    out_open = false;
  }
  // A child that exits before reading all of its input must not end the test with SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // dup2 clears close-on-exec on the copy, so the child keeps descriptors 0, 1 and 2 and loses the
  // original ends at exec.
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  close(err[1]);
  ProgramRun run;
  if (spawned != 0) {
    close(in[1]);
    if (out_open) close(out[0]);
    close(err[0]);
    run.err = "could not start " + program;
    return run;
  }

  std::size_t written = 0;
  int input_fd = in[1];
  if (input.empty()) {
    close(input_fd);
    input_fd = -1;
  }
  bool err_open = true;
  char buffer[65536];
  while (out_open || err_open || input_fd >= 0) {
    // poll skips an entry with a negative descriptor and sets its revents to 0, so a finished
    // stream drops out.
    pollfd fds[3] = {{out_open ? out[0] : -1, POLLIN, 0}, {err_open ? err[0] : -1, POLLIN, 0}, {input_fd, POLLOUT, 0}};
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // A hang-up counts too: once the data is drained, read returns 0 and the stream is marked as
      // ended.
      if (fds[i].revents == 0) continue;
      const ssize_t count = read(fds[i].fd, buffer, sizeof buffer);
      if (count > 0) {
        (i == 0 ? run.out : run.err).append(buffer, static_cast<std::size_t>(count));
      } else {
        (i == 0 ? out_open : err_open) = false;
      }
    }
    if (input_fd >= 0 && fds[2].revents != 0) {
      const ssize_t count = write(input_fd, input.data() + written, input.size() - written);
      if (count > 0) written += static_cast<std::size_t>(count);
      if (count < 0 || written == input.size()) {
        close(input_fd);
        input_fd = -1;
        if (input_written) input_written();
      }
    }
  }
  if (output == Output::Collect) close(out[0]);
  close(err[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace qs
