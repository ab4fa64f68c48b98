#include "shell/core/update_trial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/os_error.h"
#include "platform/text_result.h"
#include "platform/try.h"
#include "shell/core/relaunch.h"
#include "shell/core/updater.h"

namespace qs {
namespace {

// The pid of the process that started this one as an update's trial.
constexpr char kTrialOf[] = "QUILLSTACKS_UPDATE_TRIAL";
// Where the new program finds its side of the confirmation.
constexpr int kConfirmationFd = 3;
constexpr char kConfirmed = 1;

void reap(pid_t pid) {
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// True when the byte of confirmation arrives within the bound. Nothing else ever comes: the end of
// the stream is the end of the new program.
bool confirmed_within(int fd, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd answer{fd, POLLIN, 0};
    const int ready = poll(&answer, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char byte = 0;
    return recv(fd, &byte, 1, MSG_DONTWAIT) == 1 && byte == kConfirmed;
  }
}

}  // namespace

TextResult<UpdateTrial> start_update_trial(std::vector<std::string> argv, const std::filesystem::path& update_file) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return std::unexpected(os_error_text(errno));
  UniqueFd ours(ends[0]);
  const UniqueFd theirs(ends[1]);
  const pid_t pid =
      QS_TRY(spawn_program(std::move(argv), update_file, std::string(kTrialOf) + "=" + std::to_string(getpid()),
                           theirs.get(), kConfirmationFd));
  return UpdateTrial{pid, std::move(ours)};
}

bool await_update_trial(UpdateTrial& trial, std::chrono::milliseconds bound) {
  if (confirmed_within(trial.confirmation.get(), bound)) return true;
  end_update_trial(trial);
  return false;
}

void end_update_trial(UpdateTrial& trial) {
  // Once waited for, its pid may be another process's.
  if (trial.pid > 0) {
    kill(trial.pid, SIGKILL);
    reap(std::exchange(trial.pid, -1));
  }
  trial.confirmation.close();
}

std::optional<TrialStart> take_update_trial(const std::filesystem::path& own_file) {
  const char* mark = std::getenv(kTrialOf);
  if (mark == nullptr) return std::nullopt;
  const std::string text = mark;
  unsetenv(kTrialOf);
  pid_t parent = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parent);
  struct stat confirmation {};
  if (error != std::errc() || end != text.data() + text.size() || parent <= 1 || getppid() != parent ||
      fstat(kConfirmationFd, &confirmation) != 0 || !S_ISSOCK(confirmation.st_mode)) {
    return std::nullopt;
  }
  // Its own from here: nothing this process starts inherits it.
  UniqueFd fd(kConfirmationFd);
  fcntl(fd.get(), F_SETFD, FD_CLOEXEC);
  std::optional<std::filesystem::path> program = program_of_update_file(own_file);
  if (!program) return std::nullopt;
  return TrialStart{std::move(*program), std::move(fd)};
}

void confirm_update_trial(UniqueFd& confirmation) {
  send(confirmation.get(), &kConfirmed, 1, MSG_NOSIGNAL);
  confirmation.close();
}

}  // namespace qs
