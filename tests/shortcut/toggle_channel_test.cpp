#include "shortcut/toggle_channel.h"

#include <gtest/gtest.h>

#include "test_support/parked_thread.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace qs {
namespace {

TEST(ToggleChannel, HoldsOneRequestAndRefusesASecond) {
  ToggleChannel channel;
  EXPECT_TRUE(channel.try_send());
  EXPECT_FALSE(channel.try_send());
  EXPECT_TRUE(channel.receive());
  EXPECT_TRUE(channel.try_send());
}

TEST(ToggleChannel, AClosedChannelHandsOverWhatWaitsThenEnds) {
  ToggleChannel channel;
  ASSERT_TRUE(channel.try_send());
  channel.close();
  EXPECT_FALSE(channel.try_send());
  EXPECT_TRUE(channel.receive());
  EXPECT_FALSE(channel.receive());
}

TEST(ToggleChannel, TheReceiverWaitsForASendAndForTheClose) {
  ToggleChannel channel;
  std::atomic<pid_t> receiver_thread = 0;
  std::atomic<int> received = 0;
  std::atomic<bool> ended = false;
  std::thread receiver([&] {
    receiver_thread = gettid();
    while (channel.receive()) ++received;
    ended = true;
  });
  // A receive that answers without a request, or ends, or spins instead of waiting, never parks.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  auto parked = [&] { return receiver_thread != 0 && parked_in_futex(receiver_thread); };
  while (received == 0 && !ended && !parked() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  const bool waited = parked();
  EXPECT_EQ(received, 0);
  EXPECT_FALSE(ended);
  EXPECT_TRUE(waited) << "the receiver never waited";
  const bool sent = channel.try_send();
  EXPECT_TRUE(sent);
  while (sent && received == 0 && !ended) std::this_thread::yield();
  channel.close();
  receiver.join();
  EXPECT_EQ(received, 1);
}

}  // namespace
}  // namespace qs
