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

// Ready for `events` before the deadline and before `stop_fd` (when given) is signalled.
bool wait_ready(int fd, short events, Clock::time_point deadline, int stop_fd) {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    std::array<pollfd, 2> fds{{{fd, events, 0}, {stop_fd, POLLIN, 0}}};
    const int ready = poll(fds.data(), stop_fd >= 0 ? 2 : 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (stop_fd >= 0 && fds[1].revents != 0)) return false;
    return true;
  }
}

// Exactly `size` bytes; false at the end of the stream, on an error, the deadline or a stop.
bool read_exact(int fd, char* out, std::size_t size, Clock::time_point deadline, int stop_fd) {
  while (size > 0) {
    if (!wait_ready(fd, POLLIN, deadline, stop_fd)) return false;
    const ssize_t got = recv(fd, out, size, MSG_DONTWAIT);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return false;
    out += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

bool send_all(int fd, std::string_view bytes, Clock::time_point deadline) {
  while (!bytes.empty()) {
    if (!wait_ready(fd, POLLOUT, deadline, -1)) return false;
    const ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (sent < 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

bool peer_is_this_user(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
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
      socket_path_(std::move(socket_path)),
      deliver_(std::move(deliver)) {}

TextResult<std::unique_ptr<SingleInstanceGuard>> SingleInstanceGuard::start(UniqueFd lock, UniqueFd listener,
                                                                            UniqueFd stop,
                                                                            std::filesystem::path socket_path,
                                                                            std::function<void(SecondStart)> deliver) {
  std::unique_ptr<SingleInstanceGuard> guard(new SingleInstanceGuard(
      std::move(lock), std::move(listener), std::move(stop), std::move(socket_path), std::move(deliver)));
  TextResult<JoinableThread> listening = start_joinable_thread([raw = guard.get()] { raw->listen(); });
  if (!listening) return std::unexpected("Could not start the single-instance listener: " + listening.error());
  guard->listening_.emplace(std::move(*listening));
  return guard;
}

SingleInstanceGuard::~SingleInstanceGuard() { release(); }

void SingleInstanceGuard::release() {
  if (released_) return;
  released_ = true;
  eventfd_write(stop_.get(), 1);
  if (listening_) listening_->join();
  // The socket goes before the lock: whoever takes the lock next makes its own.
  unlink(socket_path_.c_str());
  listener_.close();
  stop_.close();
  lock_.close();
}

// One start at a time, each within its own time bound; a start that breaks the rules is dropped.
void SingleInstanceGuard::listen() {
  set_current_thread_name("single-instance");
  for (;;) {
    std::array<pollfd, 2> fds{{{listener_.get(), POLLIN, 0}, {stop_.get(), POLLIN, 0}}};
    if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) return;
    if (fds[1].revents != 0) return;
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
  const std::filesystem::path socket_path = folder / (std::string(identifier) + ".socket");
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
