#include "shell/core/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/os_error.h"
#include "platform/text_result.h"
#include "platform/thread_name.h"
#include "platform/try.h"
#include "platform/unique_fd.h"
#include "shell/core/socket_io.h"

namespace qs {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// An instance holds the lock a moment before its socket listens.
constexpr auto kConnectWait = 3s;
constexpr auto kConnectRetry = 20ms;
// The instance answers from its own thread, whatever its main loop is doing.
constexpr auto kAnswerWait = 5s;
// For the whole message of a start that has connected.
constexpr auto kReadWait = 2s;
constexpr char kTaken = 1;

bool peer_is_this_user(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
}

std::filesystem::path socket_path_of(const std::filesystem::path& folder, std::string_view identifier) {
  return folder / (std::string(identifier) + ".socket");
}

TextResult<sockaddr_un> socket_address(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.native().size() >= sizeof address.sun_path) {
    return std::unexpected("The socket path " + path.string() + " is too long.");
  }
  std::memcpy(address.sun_path, path.c_str(), path.native().size());
  return address;
}

// The lock is ours: a socket left by a killed instance is replaced by our own.
TextResult<GuardOutcome> become_instance(UniqueFd& lock, const std::filesystem::path& socket_path,
                                         const sockaddr_un& address, std::function<void(SecondStart)> deliver) {
  const auto failed = [&socket_path](const char* what) {
    return std::unexpected(std::string(what) + " the socket " + socket_path.string() + ": " + os_error_text(errno));
  };
  if (unlink(socket_path.c_str()) != 0 && errno != ENOENT) return failed("Could not remove");
  UniqueFd listener(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (listener.get() < 0) return failed("Could not make");
  if (bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return failed("Could not bind");
  }
  chmod(socket_path.c_str(), 0600);
  if (::listen(listener.get(), 16) != 0) return failed("Could not listen on");
  UniqueFd stop(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (stop.get() < 0) return failed("Could not watch");
  return QS_TRY(SingleInstanceGuard::start(std::move(lock), std::move(listener), std::move(stop), socket_path,
                                           std::move(deliver)));
}

GuardOutcome hand_over(int connection, const SecondStart& own) {
  if (!peer_is_this_user(connection)) return NotHandedOver{"it runs under another user"};
  auto message = encode_hand_over(own);
  if (!message) return NotHandedOver{message.error()};
  const auto deadline = Clock::now() + kAnswerWait;
  char answer = 0;
  if (!send_all(connection, *message, deadline) || !read_exact(connection, &answer, 1, deadline, -1) ||
      answer != kTaken) {
    return NotHandedOver{"it did not take the hand-over"};
  }
  return HandedOver{};
}

}  // namespace

SingleInstanceGuard::SingleInstanceGuard(UniqueFd lock, UniqueFd listener, UniqueFd stop,
                                         std::filesystem::path socket_path, std::function<void(SecondStart)> deliver)
    : lock_(std::move(lock)),
      listener_(std::move(listener)),
      stop_(std::move(stop)),
      pause_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      socket_path_(std::move(socket_path)),
      deliver_(std::move(deliver)) {}

TextResult<std::unique_ptr<SingleInstanceGuard>> SingleInstanceGuard::start(UniqueFd lock, UniqueFd listener,
                                                                            UniqueFd stop,
                                                                            std::filesystem::path socket_path,
                                                                            std::function<void(SecondStart)> deliver) {
  std::unique_ptr<SingleInstanceGuard> guard(new SingleInstanceGuard(
      std::move(lock), std::move(listener), std::move(stop), std::move(socket_path), std::move(deliver)));
  if (guard->pause_.get() < 0) {
    return std::unexpected("Could not watch the single-instance socket: " + os_error_text(errno));
  }
  QS_TRY(guard->resume());
  return guard;
}

TextResult<std::unique_ptr<SingleInstanceGuard>> SingleInstanceGuard::adopt(const std::filesystem::path& folder,
                                                                            std::string_view identifier, UniqueFd lock,
                                                                            UniqueFd listener,
                                                                            std::function<void(SecondStart)> deliver) {
  UniqueFd stop(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (stop.get() < 0) return std::unexpected("Could not watch the single-instance socket: " + os_error_text(errno));
  std::unique_ptr<SingleInstanceGuard> guard(new SingleInstanceGuard(
      std::move(lock), std::move(listener), std::move(stop), socket_path_of(folder, identifier), std::move(deliver)));
  if (guard->pause_.get() < 0) {
    return std::unexpected("Could not watch the single-instance socket: " + os_error_text(errno));
  }
  guard->shared_ = true;
  return guard;
}

SingleInstanceGuard::~SingleInstanceGuard() { release(); }

void SingleInstanceGuard::stop_listening(const UniqueFd& signal) {
  if (!listening_) return;
  eventfd_write(signal.get(), 1);
  listening_->join();
  listening_.reset();
  eventfd_t signalled = 0;
  eventfd_read(signal.get(), &signalled);
}

void SingleInstanceGuard::pause() {
  const std::lock_guard lock(mutex_);
  stop_listening(pause_);
}

TextResult<void> SingleInstanceGuard::resume() {
  const std::lock_guard lock(mutex_);
  if (released_ || listening_) return {};
  TextResult<JoinableThread> listening = start_joinable_thread([this] { listen(); });
  if (!listening) return std::unexpected("Could not start the single-instance listener: " + listening.error());
  listening_.emplace(std::move(*listening));
  return {};
}

void SingleInstanceGuard::set_shared(bool shared) {
  const std::lock_guard lock(mutex_);
  shared_ = shared;
}

void SingleInstanceGuard::release() {
  const std::lock_guard lock(mutex_);
  if (released_) return;
  released_ = true;
  stop_listening(stop_);
  // The socket goes before the lock: whoever takes the lock next makes its own. A process that
  // shares the guard keeps serving the socket.
  if (!shared_) unlink(socket_path_.c_str());
  listener_.close();
  stop_.close();
  pause_.close();
  lock_.close();
}

// One start at a time, each within its own time bound; a start that breaks the rules is dropped.
// A pause waits for the start being read, which is answered; the end of the guard does not.
void SingleInstanceGuard::listen() {
  set_current_thread_name("single-instance");
  for (;;) {
    std::array<pollfd, 3> fds{{{listener_.get(), POLLIN, 0}, {stop_.get(), POLLIN, 0}, {pause_.get(), POLLIN, 0}}};
    if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) return;
    if (fds[1].revents != 0 || fds[2].revents != 0) return;
    const UniqueFd connection(accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (connection.get() < 0 || !peer_is_this_user(connection.get())) continue;
    const auto deadline = Clock::now() + kReadWait;
    std::array<unsigned char, 4> header{};
    if (!read_exact(connection.get(), reinterpret_cast<char*>(header.data()), header.size(), deadline, stop_.get())) {
      continue;
    }
    const std::optional<std::size_t> size = hand_over_payload_size(header);
    if (!size) continue;
    std::string payload(*size, '\0');
    if (!read_exact(connection.get(), payload.data(), payload.size(), deadline, stop_.get())) continue;
    std::optional<SecondStart> start = decode_hand_over_payload(payload);
    if (!start) continue;
    deliver_(std::move(*start));
    send_all(connection.get(), std::string_view(&kTaken, 1), deadline);
  }
}

TextResult<GuardOutcome> take_single_instance_guard(const std::filesystem::path& folder, std::string_view identifier,
                                                    const SecondStart& own, std::function<void(SecondStart)> deliver) {
  const std::filesystem::path lock_path = folder / (std::string(identifier) + ".lock");
  const std::filesystem::path socket_path = socket_path_of(folder, identifier);
  const sockaddr_un address = QS_TRY(socket_address(socket_path));
  UniqueFd lock(open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (lock.get() < 0) return std::unexpected("Could not open " + lock_path.string() + ": " + os_error_text(errno));

  const auto deadline = Clock::now() + kConnectWait;
  for (;;) {
    if (flock(lock.get(), LOCK_EX | LOCK_NB) == 0) {
      return become_instance(lock, socket_path, address, std::move(deliver));
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      return std::unexpected("Could not lock " + lock_path.string() + ": " + os_error_text(errno));
    }
    // Not blocking: an instance that has stopped answering cannot hold up this start.
    const UniqueFd connection(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (connection.get() < 0) return NotHandedOver{os_error_text(errno)};
    if (connect(connection.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      return hand_over(connection.get(), own);
    }
    const int error = errno;
    const bool starting = error == ENOENT || error == ECONNREFUSED || error == EAGAIN;
    if (!starting || Clock::now() >= deadline) {
      return NotHandedOver{"it does not listen: " + os_error_text(error)};
    }
    std::this_thread::sleep_for(kConnectRetry);
  }
}

}  // namespace qs
