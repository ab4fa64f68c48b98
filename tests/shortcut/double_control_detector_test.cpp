#include "shortcut/double_control_detector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qs {
namespace {

constexpr std::uint16_t kCtrl = 0xA2;
constexpr std::uint16_t kRightCtrl = 0xA3;
constexpr std::uint16_t kGenericCtrl = 0x11;
constexpr std::uint16_t kShift = 0xA0;
constexpr std::uint16_t kRightAlt = 0xA5;
constexpr std::uint16_t kWin = 0x5B;
constexpr std::uint16_t kC = 0x43;

HookKeyEvent down(std::uint16_t key, std::uint32_t time) { return {key, true, false, time}; }
HookKeyEvent up(std::uint16_t key, std::uint32_t time) { return {key, false, false, time}; }
HookKeyEvent injected(HookKeyEvent event) {
  event.injected = true;
  return event;
}

struct FeedCase {
  std::string name;
  std::vector<HookKeyEvent> events;
  std::string answers;  // per event: 'T' where it completes a double tap, '.' elsewhere
  friend void PrintTo(const FeedCase& c, std::ostream* os) { *os << c.name; }
};

class DoubleControl : public testing::TestWithParam<FeedCase> {};

TEST_P(DoubleControl, AnswersEachEvent) {
  DoubleControlDetector detector;
  std::string answers;
  for (const HookKeyEvent& event : GetParam().events) answers += detector.feed(event) ? 'T' : '.';
  EXPECT_EQ(answers, GetParam().answers);
}

constexpr std::uint32_t kWrap = 0xFFFFFFFF;  // the last ms before the tick count wraps to 0

INSTANTIATE_TEST_SUITE_P(
    Cases, DoubleControl,
    testing::Values(
        FeedCase{"two quick taps", {down(kCtrl, 0), up(kCtrl, 100), down(kCtrl, 300), up(kCtrl, 400)}, "...T"},
        FeedCase{
            "releases 600 ms apart count", {down(kCtrl, 0), up(kCtrl, 100), down(kCtrl, 650), up(kCtrl, 700)}, "...T"},
        FeedCase{"releases 601 ms apart: the second tap starts a new pair",
                 {down(kCtrl, 0), up(kCtrl, 100), down(kCtrl, 650), up(kCtrl, 701), down(kCtrl, 750), up(kCtrl, 800)},
                 ".....T"},
        FeedCase{"a press held exactly 600 ms is a tap",
                 {down(kCtrl, 0), up(kCtrl, 600), down(kCtrl, 700), up(kCtrl, 800)},
                 "...T"},
        FeedCase{"a press held 601 ms is no tap and clears the tap before",
                 {down(kCtrl, 0), up(kCtrl, 100), down(kCtrl, 200), up(kCtrl, 801), down(kCtrl, 850), up(kCtrl, 900)},
                 "......"},
        FeedCase{"either Control key, and the generic code",
                 {down(kCtrl, 0), up(kCtrl, 100), down(kRightCtrl, 200), up(kRightCtrl, 300), down(kGenericCtrl, 400),
                  up(kGenericCtrl, 450), down(kCtrl, 500), up(kCtrl, 550)},
                 "...T...T"},
        FeedCase{"Control, then C: a further tap is only a first tap",
                 {down(kCtrl, 0), up(kCtrl, 100), down(kC, 150), up(kC, 200), down(kCtrl, 250), up(kCtrl, 300),
                  down(kCtrl, 350), up(kCtrl, 400)},
                 ".......T"},
        FeedCase{"the key-up of an ordinary key after a tap changes nothing",
                 {down(kCtrl, 0), up(kCtrl, 100), up(kC, 150), down(kCtrl, 200), up(kCtrl, 300)},
                 "....T"},
        FeedCase{"taps while Shift is held",
                 {down(kShift, 0), down(kCtrl, 10), up(kCtrl, 50), down(kCtrl, 100), up(kCtrl, 150), up(kShift, 200)},
                 "......"},
        FeedCase{"taps while right Alt is held",
                 {down(kRightAlt, 0), down(kCtrl, 10), up(kCtrl, 50), down(kCtrl, 100), up(kCtrl, 150)},
                 "....."},
        FeedCase{"a Windows key pressed between the taps",
                 {down(kCtrl, 0), up(kCtrl, 50), down(kWin, 60), up(kWin, 70), down(kCtrl, 100), up(kCtrl, 150)},
                 "......"},
        FeedCase{"one Control key pressed while the other is held",
                 {down(kRightCtrl, 0), down(kCtrl, 10), up(kCtrl, 50), down(kCtrl, 100), up(kCtrl, 150),
                  up(kRightCtrl, 200)},
                 "......"},
        FeedCase{"auto-repeat within a tap",
                 {down(kCtrl, 0), down(kCtrl, 30), down(kCtrl, 60), up(kCtrl, 100), down(kCtrl, 200), up(kCtrl, 300)},
                 ".....T"},
        FeedCase{"auto-repeat keeps the first key-down, so holding spoils the tap",
                 {down(kCtrl, 0), up(kCtrl, 50), down(kCtrl, 100), down(kCtrl, 400), down(kCtrl, 650), up(kCtrl, 710),
                  down(kCtrl, 750), up(kCtrl, 800)},
                 "........"},
        FeedCase{
            "injected Control taps",
            {injected(down(kCtrl, 0)), injected(up(kCtrl, 100)), injected(down(kCtrl, 200)), injected(up(kCtrl, 300))},
            "...."},
        FeedCase{"an injected key clears a counted tap",
                 {down(kCtrl, 0), up(kCtrl, 100), injected(up(kC, 150)), down(kCtrl, 200), up(kCtrl, 300)},
                 "....."},
        FeedCase{"an injected key clears a press",
                 {down(kCtrl, 0), up(kCtrl, 100), down(kCtrl, 200), injected(down(kC, 220)), up(kCtrl, 300),
                  down(kCtrl, 350), up(kCtrl, 400)},
                 "......."},
        FeedCase{"an injected key-up leaves the held mask",
                 {down(kShift, 0), injected(up(kShift, 10)), down(kCtrl, 20), up(kCtrl, 50), down(kCtrl, 100),
                  up(kCtrl, 150)},
                 "......"},
        FeedCase{"four quick taps toggle twice",
                 {down(kCtrl, 0), up(kCtrl, 50), down(kCtrl, 100), up(kCtrl, 150), down(kCtrl, 200), up(kCtrl, 250),
                  down(kCtrl, 300), up(kCtrl, 350)},
                 "...T...T"},
        FeedCase{"three quick taps toggle once",
                 {down(kCtrl, 0), up(kCtrl, 50), down(kCtrl, 100), up(kCtrl, 150), down(kCtrl, 200), up(kCtrl, 250)},
                 "...T.."},
        FeedCase{"a press across the wrap of the tick count",
                 {down(kCtrl, kWrap - 50), up(kCtrl, 50), down(kCtrl, 100), up(kCtrl, 150)},
                 "...T"},
        FeedCase{"releases 600 ms apart across the wrap",
                 {down(kCtrl, kWrap - 200), up(kCtrl, kWrap - 99), down(kCtrl, 400), up(kCtrl, 500)},
                 "...T"},
        FeedCase{"releases 601 ms apart across the wrap",
                 {down(kCtrl, kWrap - 200), up(kCtrl, kWrap - 99), down(kCtrl, 400), up(kCtrl, 501)},
                 "...."}));

}  // namespace
}  // namespace qs
