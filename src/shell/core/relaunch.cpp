#include "shell/core/relaunch.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/os_error.h"
#include "platform/text_result.h"
#include "platform/try.h"
#include "platform/unique_fd.h"

extern char** environ;

namespace qs {
namespace {

// The pid of the process that started this one as a relaunch.
constexpr char kRelaunchedFrom[] = "QUILLSTACKS_RELAUNCHED_FROM";
// Descriptors handed to a new process are copied to this number or above before they take theirs.
constexpr int kFirstCopyFd = 64;
// An ending program writes its last records and ends in well under this.
constexpr std::chrono::milliseconds kPredecessorWait = std::chrono::seconds(5);

}  // namespace

TextResult<pid_t> spawn_program(std::vector<std::string> argv, const std::filesystem::path& program, std::string mark,
                                std::span<const KeptFd> kept) {
  if (argv.empty()) argv.push_back(program.string());
  std::vector<char*> args;
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (char** entry = environ; *entry != nullptr; ++entry) envp.push_back(*entry);
  envp.push_back(mark.data());
  envp.push_back(nullptr);
  // Each kept descriptor is copied above every number it is to take first, so that putting one in
  // place never overwrites another that is still to come. The copies are close-on-exec.
  std::vector<UniqueFd> copies;
  for (const KeptFd& keep : kept) {
    copies.emplace_back(fcntl(keep.fd, F_DUPFD_CLOEXEC, kFirstCopyFd));
    if (copies.back().get() < 0) return std::unexpected(os_error_text(errno));
  }

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, reset;
  sigemptyset(&none);
  sigemptyset(&reset);
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) sigaddset(&reset, signal);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &reset);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  // dup2 in the new process clears the copy's close-on-exec flag on the number it takes.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (std::size_t index = 0; index < kept.size(); ++index) {
    posix_spawn_file_actions_adddup2(&actions, copies[index].get(), kept[index].as);
  }
  pid_t pid = 0;
  const int error = posix_spawn(&pid, program.c_str(), &actions, &attributes, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) return std::unexpected(os_error_text(error));
  return pid;
}

TextResult<void> relaunch_program(std::vector<std::string> argv, const std::filesystem::path& program) {
  QS_TRY(spawn_program(std::move(argv), program, std::string(kRelaunchedFrom) + "=" + std::to_string(getpid())));
  return {};
}

void follow_relaunching_process() {
  const char* mark = std::getenv(kRelaunchedFrom);
  if (mark == nullptr) return;
  const std::string text = mark;
  unsetenv(kRelaunchedFrom);
  pid_t predecessor = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), predecessor);
  if (error != std::errc() || end != text.data() + text.size() || predecessor <= 1) return;
  // By its number: glibc 2.36 declares pidfd_open without C linkage.
  const UniqueFd process(static_cast<int>(syscall(SYS_pidfd_open, predecessor, 0)));
  // Checked after the open: while it is still our parent, the descriptor is that process's and
  // not a later one's of the same number.
  if (process.get() < 0 || getppid() != predecessor) return;
  pollfd ended{process.get(), POLLIN, 0};
  const auto deadline = std::chrono::steady_clock::now() + kPredecessorWait;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || poll(&ended, 1, static_cast<int>(left.count())) >= 0 || errno != EINTR) return;
  }
}

}  // namespace qs
