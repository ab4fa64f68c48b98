#include "shell/core/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/os_error.h"
#include "platform/shown_path.h"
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
// Starts read at once; a start sends its message as soon as it has connected.
constexpr std::size_t kMostStartsRead = 64;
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
    return std::unexpected("The socket path " + shown_path(path.native()) + " is too long.");
  }
  std::memcpy(address.sun_path, path.c_str(), path.native().size());
  return address;
}

// The lock is ours: a socket left by a killed instance is replaced by our own.
TextResult<GuardOutcome> become_instance(UniqueFd& lock, const std::filesystem::path& socket_path,
                                         const sockaddr_un& address, std::function<void(SecondStart)> deliver) {
  const auto failed = [&socket_path](const char* what) {
    return std::unexpected(std::string(what) + " the socket " + shown_path(socket_path.native()) + ": " +
                           os_error_text(errno));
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

// A start that has connected and is being read: what it has sent so far, until its deadline.
struct IncomingStart {
  UniqueFd connection;
  Clock::time_point deadline;
  std::string received;
};

int wait_ms_until_first(const std::vector<IncomingStart>& starts) {
  if (starts.empty()) return -1;
  Clock::time_point first = starts.front().deadline;
  for (const IncomingStart& start : starts) first = std::min(first, start.deadline);
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(first - Clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// Takes every start waiting in the socket's queue; past the bound the longest-waiting one goes.
void accept_waiting_starts(int listener, std::vector<IncomingStart>& starts) {
  for (;;) {
    UniqueFd connection(accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (connection.get() < 0) return;
    if (!peer_is_this_user(connection.get())) continue;
    if (starts.size() >= kMostStartsRead) starts.erase(starts.begin());
    starts.push_back({std::move(connection), Clock::now() + kReadWait, {}});
  }
}

// The bytes that complete the start's message: its header first, then the payload it announces;
// none once it is whole or announces a payload out of bounds.
std::optional<std::size_t> bytes_still_wanted(const std::string& received) {
  constexpr std::size_t kHeader = 4;
  if (received.size() < kHeader) return kHeader - received.size();
  std::array<unsigned char, kHeader> header{};
  std::memcpy(header.data(), received.data(), kHeader);
  const std::optional<std::size_t> payload = hand_over_payload_size(header);
  if (!payload || received.size() == kHeader + *payload) return std::nullopt;
  return kHeader + *payload - received.size();
}

// Reads what the start has sent; a whole message is delivered and answered, as long as the start
// still waits for the answer. The connection is closed once the start is done with.
void read_more(IncomingStart& start, const std::function<void(SecondStart)>& deliver) {
  while (const std::optional<std::size_t> wanted = bytes_still_wanted(start.received)) {
    const std::size_t had = start.received.size();
    start.received.resize(had + *wanted);
    const ssize_t got = recv(start.connection.get(), start.received.data() + had, *wanted, MSG_DONTWAIT);
    start.received.resize(had + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (got <= 0) {
      start.connection.close();
      return;
    }
  }
  const UniqueFd connection = std::move(start.connection);
  const std::optional<SecondStart> message =
      start.received.size() > 4 ? decode_hand_over_payload(std::string_view(start.received).substr(4)) : std::nullopt;
  // A start that has given up and gone says that it could not hand over: it is not toggled.
  pollfd gone{connection.get(), POLLIN, 0};
  if (!message || (poll(&gone, 1, 0) == 1 && (gone.revents & POLLHUP) != 0)) return;
  deliver(*message);
  // One byte into a socket that has not been written to: it always fits.
  (void)send(connection.get(), &kTaken, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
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

// Every start that has connected is read at once, each within its own time bound, so that idle
// or slow connections hold no other start back; a start that breaks the rules is dropped. A pause
// takes no more connections, drops those that have sent nothing and answers those it is reading;
// the end of the guard answers none.
void SingleInstanceGuard::listen() {
  set_current_thread_name("single-instance");
  std::vector<IncomingStart> starts;
  bool pausing = false;
  for (;;) {
    std::vector<pollfd> fds{{stop_.get(), POLLIN, 0},
                            {pause_.get(), pausing ? short{0} : short{POLLIN}, 0},
                            {listener_.get(), pausing ? short{0} : short{POLLIN}, 0}};
    for (const IncomingStart& start : starts) fds.push_back({start.connection.get(), POLLIN, 0});
    const int ready = poll(fds.data(), fds.size(), wait_ms_until_first(starts));
    if (ready < 0 && errno != EINTR) return;
    if (fds[0].revents != 0) return;
    for (std::size_t index = 0; index < starts.size(); ++index) {
      if (fds[3 + index].revents != 0) read_more(starts[index], deliver_);
    }
    if (fds[1].revents != 0) {
      pausing = true;
      std::erase_if(starts, [](const IncomingStart& start) { return start.received.empty(); });
    }
    // A start still in the queue waits there for whoever takes hand-overs next.
    if (!pausing && fds[2].revents != 0) accept_waiting_starts(listener_.get(), starts);
    std::erase_if(starts, [now = Clock::now()](const IncomingStart& start) {
      return start.connection.get() < 0 || start.deadline <= now;
    });
    if (pausing && starts.empty()) return;
  }
}

TextResult<GuardOutcome> take_single_instance_guard(const std::filesystem::path& folder, std::string_view identifier,
                                                    const SecondStart& own, std::function<void(SecondStart)> deliver) {
  const std::filesystem::path lock_path = folder / (std::string(identifier) + ".lock");
  const std::filesystem::path socket_path = socket_path_of(folder, identifier);
  const sockaddr_un address = QS_TRY(socket_address(socket_path));
  UniqueFd lock(open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (lock.get() < 0)
    return std::unexpected("Could not open " + shown_path(lock_path.native()) + ": " + os_error_text(errno));

  const auto deadline = Clock::now() + kConnectWait;
  for (;;) {
    if (flock(lock.get(), LOCK_EX | LOCK_NB) == 0) {
      return become_instance(lock, socket_path, address, std::move(deliver));
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      return std::unexpected("Could not lock " + shown_path(lock_path.native()) + ": " + os_error_text(errno));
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
