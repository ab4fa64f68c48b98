#include "shortcut/toggle_channel.h"

#include <gtest/gtest.h>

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
  std::atomic<int> received = 0;
  std::thread receiver([&] {
    while (channel.receive()) ++received;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(received, 0);
  ASSERT_TRUE(channel.try_send());
  while (received == 0) std::this_thread::yield();
  channel.close();
  receiver.join();
  EXPECT_EQ(received, 1);
}

}  // namespace
}  // namespace qs
