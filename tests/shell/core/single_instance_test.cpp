#include "shell/core/single_instance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shell/core/hand_over.h"
#include "test_support/parked_thread.h"
#include "test_support/temp_dir.h"

namespace qs {
namespace {

using namespace std::string_literals;

constexpr char kIdentifier[] = "local.test";

// What the instance received, waited for across threads.
class Received {
 public:
  std::function<void(SecondStart)> deliver() {
    return [this](SecondStart start) {
      std::lock_guard lock(mutex_);
      starts_.push_back(std::move(start));
      changed_.notify_all();
    };
  }
  std::vector<SecondStart> wait_for(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(10), [&] { return starts_.size() >= count; });
    return starts_;
  }
  std::size_t count() {
    std::lock_guard lock(mutex_);
    return starts_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<SecondStart> starts_;
};

class SingleInstance : public testing::Test {
 protected:
  GuardOutcome take(
      const SecondStart& own, std::function<void(SecondStart)> deliver = [](SecondStart) {}) {
    return take_single_instance_guard(folder_.path(), kIdentifier, own, std::move(deliver)).value();
  }
  std::unique_ptr<SingleInstanceGuard> take_guard() {
    GuardOutcome outcome = take({{"first"}, "/"}, received_.deliver());
    EXPECT_TRUE(std::holds_alternative<std::unique_ptr<SingleInstanceGuard>>(outcome));
    return std::get<std::unique_ptr<SingleInstanceGuard>>(std::move(outcome));
  }
  std::string socket_path() const { return folder_.file("local.test.socket"); }

  // The guard's copy in another process, as an update's new version is handed it.
  std::unique_ptr<SingleInstanceGuard> adopt_copy(const SingleInstanceGuard& guard, Received& received) {
    auto adopted =
        SingleInstanceGuard::adopt(folder_.path(), kIdentifier, UniqueFd(fcntl(guard.lock_fd(), F_DUPFD_CLOEXEC, 0)),
                                   UniqueFd(fcntl(guard.listener_fd(), F_DUPFD_CLOEXEC, 0)), received.deliver());
    EXPECT_TRUE(adopted) << adopted.error();
    return std::move(adopted).value();
  }

  // A later start on a thread of its own, once it waits in the queue of the socket `listener`:
  // whether it handed over.
  std::future<bool> waiting_start(int listener) {
    std::future<bool> later = std::async(std::launch::async, [this] {
      return std::holds_alternative<HandedOver>(take({{"later"}, "/"}));
    });
    pollfd pending{listener, POLLIN, 0};
    EXPECT_EQ(poll(&pending, 1, 10000), 1);
    return later;
  }

  // A connection to the instance's socket, as any process of this user could make it.
  int connect_raw() const {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socket_path().c_str());
    EXPECT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    return fd;
  }
  // The instance's answer to what was sent: its byte, or "" when it closed the connection.
  std::string answer_to(const std::string& bytes, bool close_after) const {
    const int fd = connect_raw();
    EXPECT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    if (close_after) shutdown(fd, SHUT_WR);
    char answer = 0;
    const ssize_t got = recv(fd, &answer, 1, 0);
    close(fd);
    return got == 1 ? std::string(1, answer) : "";
  }

  TempDir folder_;
  Received received_;
};

TEST_F(SingleInstance, ALaterStartHandsItsArgumentsAndFolderToTheInstance) {
  auto guard = take_guard();
  const GuardOutcome later = take({{"/other/copy/quillstacks", "--x"}, "/home/ann"});
  EXPECT_TRUE(std::holds_alternative<HandedOver>(later));
  const std::vector<SecondStart> starts = received_.wait_for(1);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].args, (std::vector<std::string>{"/other/copy/quillstacks", "--x"}));
  EXPECT_EQ(starts[0].working_dir, "/home/ann");
}

TEST_F(SingleInstance, AReleasedGuardIsTakenAtOnceWithASocketOfItsOwn) {
  auto guard = take_guard();
  guard->release();
  EXPECT_FALSE(std::filesystem::exists(socket_path()));
  auto next = take_guard();
  EXPECT_TRUE(std::filesystem::exists(socket_path()));
  EXPECT_TRUE(std::holds_alternative<HandedOver>(take({{"again"}, "/"})));
  EXPECT_EQ(received_.wait_for(1).size(), 1u);
}

TEST_F(SingleInstance, APausedGuardKeepsALaterStartWaitingUntilItTakesHandOversAgain) {
  auto guard = take_guard();
  guard->pause();
  std::future<bool> later = waiting_start(guard->listener_fd());
  EXPECT_EQ(received_.count(), 0u);
  ASSERT_TRUE(guard->resume());
  EXPECT_TRUE(later.get());
  EXPECT_EQ(received_.wait_for(1).size(), 1u);
}

TEST_F(SingleInstance, APauseAnswersTheStartItIsReadingFirst) {
  auto guard = take_guard();
  const std::string message = encode_hand_over({{"later"}, "/"}).value();
  const int fd = connect_raw();
  ASSERT_EQ(send(fd, message.data(), 4, MSG_NOSIGNAL), 4);
  // Taken from the socket's queue: the instance reads this start now.
  pollfd queued{guard->listener_fd(), POLLIN, 0};
  while (poll(&queued, 1, 0) == 1) std::this_thread::yield();
  std::atomic<pid_t> pausing = 0;
  std::future<void> paused = std::async(std::launch::async, [&] {
    pausing = gettid();
    guard->pause();
  });
  // The pause is asked for and waits for the listener, which still waits for the rest.
  while (pausing == 0 || !parked_in_futex(pausing)) std::this_thread::yield();
  const std::string rest = message.substr(4);
  ASSERT_EQ(send(fd, rest.data(), rest.size(), MSG_NOSIGNAL), static_cast<ssize_t>(rest.size()));
  char answer = 0;
  EXPECT_EQ(recv(fd, &answer, 1, 0), 1);
  EXPECT_EQ(answer, '\1');
  close(fd);
  paused.get();
  EXPECT_EQ(received_.wait_for(1).size(), 1u);
}

TEST_F(SingleInstance, ASharedGuardPassesToItsOtherHolderWithNoMomentFree) {
  auto guard = take_guard();
  Received other;
  auto adopted = adopt_copy(*guard, other);
  guard->set_shared(true);
  EXPECT_TRUE(std::holds_alternative<HandedOver>(take({{"first"}, "/"})));
  EXPECT_EQ(received_.wait_for(1).size(), 1u);

  // The first holder ends: the socket and the lock stay with the other, which a start waits for.
  guard->release();
  EXPECT_TRUE(std::filesystem::exists(socket_path()));
  std::future<bool> later = waiting_start(adopted->listener_fd());
  ASSERT_TRUE(adopted->resume());
  EXPECT_TRUE(later.get());
  EXPECT_EQ(other.wait_for(1).size(), 1u);
  EXPECT_EQ(received_.count(), 1u);

  adopted->set_shared(false);
  adopted->release();
  EXPECT_FALSE(std::filesystem::exists(socket_path()));
}

TEST_F(SingleInstance, IdleAndSlowConnectionsHoldNoLaterStartBack) {
  auto guard = take_guard();
  std::vector<int> idle;
  for (int i = 0; i < 5; ++i) idle.push_back(connect_raw());
  // One sends half of its message and stops there.
  const std::string message = encode_hand_over({{"slow"}, "/"}).value();
  ASSERT_EQ(send(idle.back(), message.data(), message.size() / 2, MSG_NOSIGNAL),
            static_cast<ssize_t>(message.size() / 2));
  EXPECT_TRUE(std::holds_alternative<HandedOver>(take({{"later"}, "/"})));
  const std::vector<SecondStart> starts = received_.wait_for(1);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].args, std::vector<std::string>{"later"});
  for (int fd : idle) close(fd);
}

TEST_F(SingleInstance, AStartThatHasGivenUpIsNotDelivered) {
  auto guard = take_guard();
  guard->pause();
  // Its whole message waits in the socket's queue, and it has gone, saying it could not hand over.
  const std::string message = encode_hand_over({{"gone"}, "/"}).value();
  const int fd = connect_raw();
  ASSERT_EQ(send(fd, message.data(), message.size(), MSG_NOSIGNAL), static_cast<ssize_t>(message.size()));
  close(fd);
  std::future<bool> later = waiting_start(guard->listener_fd());
  ASSERT_TRUE(guard->resume());
  EXPECT_TRUE(later.get());
  // The one that had gone came first, so it was read before the later start was answered.
  const std::vector<SecondStart> starts = received_.wait_for(1);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].args, std::vector<std::string>{"later"});
}

TEST_F(SingleInstance, ALockAndSocketLeftByAKilledInstanceDoNotStopTheNextStart) {
  // A socket nobody listens on any more, beside a lock file nobody holds.
  const int stale = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, socket_path().c_str());
  ASSERT_EQ(bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  close(stale);
  close(open(folder_.file("local.test.lock").c_str(), O_CREAT | O_RDWR, 0600));

  auto guard = take_guard();
  EXPECT_TRUE(std::holds_alternative<HandedOver>(take({{"later"}, "/"})));
}

TEST_F(SingleInstance, BrokenMessagesAreDroppedAndTheInstanceGoesOn) {
  auto guard = take_guard();
  EXPECT_EQ(answer_to("\0\1\0\1"s + std::string(200, 'x'), false), "");  // over the bound
  EXPECT_EQ(answer_to("\0\0\0\x10/home\0pr"s, true), "");                // cut short
  EXPECT_EQ(answer_to("\0\0\0\6/home\0"s, false), "");                   // no program path
  EXPECT_EQ(answer_to("\0\0\0\x0b/home\0prog\0"s, false), "\1");
  EXPECT_EQ(received_.wait_for(1).size(), 1u);
  EXPECT_TRUE(std::holds_alternative<HandedOver>(take({{"later"}, "/"})));
  EXPECT_EQ(received_.wait_for(2).size(), 2u);
}

TEST_F(SingleInstance, AStartThatCannotReachTheHolderOfTheLockSaysWhy) {
  const int held = open(folder_.file("local.test.lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  const GuardOutcome outcome = take({{"later"}, "/"});
  ASSERT_TRUE(std::holds_alternative<NotHandedOver>(outcome));
  EXPECT_EQ(std::get<NotHandedOver>(outcome).reason, "it does not listen: No such file or directory (os error 2)");
  close(held);
}

TEST_F(SingleInstance, AFolderThatCannotHoldTheLockFailsTheStart) {
  const std::filesystem::path lock = folder_.path() / "local.test.lock";
  std::filesystem::create_directory(lock);
  auto outcome = take_single_instance_guard(folder_.path(), kIdentifier, {{"p"}, "/"}, [](SecondStart) {});
  EXPECT_EQ(outcome.error(), "Could not open " + lock.string() + ": Is a directory (os error 21)");
}

}  // namespace
}  // namespace qs
