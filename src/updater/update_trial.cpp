#include "updater/update_trial.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "platform/os_error.h"
#include "platform/text_result.h"
#include "platform/try.h"
#include "shell/core/relaunch.h"
#include "shell/core/socket_io.h"
#include "updater/updater.h"

namespace qs {
namespace {

// "<old version> <program file>": a version holds no blank.
constexpr char kTrialOf[] = "QUILLSTACKS_UPDATE_TRIAL";
// Where the new version finds what it is handed.
constexpr int kChannelFd = 3;
constexpr int kUpdateFileFd = 4;
constexpr int kGuardLockFd = 5;
constexpr int kGuardListenerFd = 6;

// The words of the trial, each one byte, the place and the reason following theirs.
enum Word : char { kConfirmed = 1, kTakeOver = 2, kInstalled = 3, kNotInstalled = 4 };
constexpr std::size_t kMaxReason = 4096;

void reap(pid_t pid) {
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

bool is_kind(int fd, mode_t kind) {
  struct stat info {};
  return fstat(fd, &info) == 0 && (info.st_mode & S_IFMT) == kind;
}

// The descriptor the old version handed under `number`, when it is of that kind; its own from
// here, so that nothing this process starts inherits it.
UniqueFd handed(int number, mode_t kind) {
  if (!is_kind(number, kind)) return UniqueFd();
  fcntl(number, F_SETFD, FD_CLOEXEC);
  return UniqueFd(number);
}

// The other side reads at once, or it is gone.
constexpr auto kSendWait = std::chrono::seconds(5);

bool send_word(const UniqueFd& channel, std::string_view bytes) {
  return send_all(channel.get(), bytes, std::chrono::steady_clock::now() + kSendWait);
}

}  // namespace

TextResult<UpdateTrial> start_update_trial(std::vector<std::string> argv, const std::filesystem::path& update_file,
                                           const TrialHandover& handover) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return std::unexpected(os_error_text(errno));
  UniqueFd ours(ends[0]);
  const UniqueFd theirs(ends[1]);
  std::vector<KeptFd> kept{{theirs.get(), kChannelFd}};
  for (const auto& [fd, as] :
       {std::pair{handover.update_file, kUpdateFileFd}, std::pair{handover.guard_lock, kGuardLockFd},
        std::pair{handover.guard_listener, kGuardListenerFd}}) {
    if (fd >= 0) kept.push_back({fd, as});
  }
  const std::string mark = std::string(kTrialOf) + "=" + handover.version + " " + handover.program.string();
  const pid_t pid = QS_TRY(spawn_program(std::move(argv), update_file, mark, kept));
  return UpdateTrial{pid, std::move(ours)};
}

TrialWord await_trial_word(UpdateTrial& trial, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  const int fd = trial.channel.get();
  char word = 0;
  if (!read_exact(fd, &word, 1, deadline)) return {};
  switch (word) {
    case kConfirmed: return {TrialWord::Kind::Confirmed, {}};
    case kInstalled: return {TrialWord::Kind::Installed, {}};
    case kNotInstalled: {
      std::uint16_t size = 0;
      if (!read_exact(fd, reinterpret_cast<char*>(&size), sizeof size, deadline) || size > kMaxReason) return {};
      std::string reason(size, '\0');
      if (!read_exact(fd, reason.data(), size, deadline)) return {};
      return {TrialWord::Kind::NotInstalled, std::move(reason)};
    }
    default: return {};
  }
}

bool hand_window_to_trial(UpdateTrial& trial, const PanelPlace& place) {
  std::array<char, 1 + sizeof(std::int32_t) * 4 + 1> message{kTakeOver};
  const std::int32_t numbers[] = {place.x, place.y, place.width, place.height};
  std::memcpy(message.data() + 1, numbers, sizeof numbers);
  message.back() = place.shown ? 1 : 0;
  return send_word(trial.channel, std::string_view(message.data(), message.size()));
}

void end_update_trial(UpdateTrial& trial) {
  // Once waited for, its pid may be another process's.
  if (trial.pid > 0) {
    kill(trial.pid, SIGKILL);
    reap(std::exchange(trial.pid, -1));
  }
  trial.channel.close();
}

std::optional<TrialStart> take_update_trial(const std::filesystem::path& own_file) {
  const char* mark = std::getenv(kTrialOf);
  if (mark == nullptr) return std::nullopt;
  const std::string text = mark;
  unsetenv(kTrialOf);
  const std::size_t blank = text.find(' ');
  if (blank == std::string::npos) return std::nullopt;
  TrialStart trial;
  trial.program = text.substr(blank + 1);
  trial.from_version = text.substr(0, blank);
  if (program_of_update_file(own_file) != trial.program) return std::nullopt;
  trial.channel = handed(kChannelFd, S_IFSOCK);
  if (trial.channel.get() < 0) return std::nullopt;
  trial.update_file = HeldFile{own_file, handed(kUpdateFileFd, S_IFREG)};
  trial.guard_lock = handed(kGuardLockFd, S_IFREG);
  trial.guard_listener = handed(kGuardListenerFd, S_IFSOCK);
  // Both, or none.
  if (trial.guard_lock.get() < 0 || trial.guard_listener.get() < 0) {
    trial.guard_lock.close();
    trial.guard_listener.close();
  }
  return trial;
}

void confirm_update_trial(const UniqueFd& channel) {
  const char word = kConfirmed;
  send_word(channel, std::string_view(&word, 1));
}

std::optional<PanelPlace> await_take_over(const UniqueFd& channel) {
  std::array<char, 1 + sizeof(std::int32_t) * 4 + 1> message{};
  if (!read_exact(channel.get(), message.data(), message.size(), std::nullopt) || message[0] != kTakeOver) {
    return std::nullopt;
  }
  std::int32_t numbers[4];
  std::memcpy(numbers, message.data() + 1, sizeof numbers);
  return PanelPlace{message.back() != 0, numbers[0], numbers[1], numbers[2], numbers[3]};
}

bool report_trial_outcome(const UniqueFd& channel, std::optional<std::string_view> not_installed) {
  if (!not_installed) {
    const char word = kInstalled;
    return send_word(channel, std::string_view(&word, 1));
  }
  const std::string_view reason = not_installed->substr(0, kMaxReason);
  const auto size = static_cast<std::uint16_t>(reason.size());
  std::string message(1, kNotInstalled);
  message.append(reinterpret_cast<const char*>(&size), sizeof size);
  message.append(reason);
  return send_word(channel, message);
}

}  // namespace qs
