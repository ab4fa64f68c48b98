// The Double-Control detector's cost per key event: 1,000,000 events of typing with Control
// taps, shortcuts, held modifiers, auto-repeat and injected keys among them. A run's time in ms
// is the cost of one event in ns.
#include "shortcut/double_control_detector.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace qs {
namespace {

constexpr std::size_t kEvents = 1'000'000;

// A fixed stream, the same on every run: each step is one of a few kinds of keyboard use.
std::vector<HookKeyEvent> typing() {
  std::vector<HookKeyEvent> events;
  events.reserve(kEvents + 8);
  std::uint32_t time = 0xFFFF0000;  // the tick count wraps during the stream
  std::uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1664525 + 1013904223;
    return seed >> 16;
  };
  const auto press = [&](std::uint16_t key, bool down, std::uint32_t after, bool injected = false) {
    time += after;
    events.push_back({key, down, injected, time});
  };
  while (events.size() < kEvents) {
    switch (next() % 8) {
      case 0:  // a double tap
        press(kVkLeftControl, true, 300);
        press(kVkLeftControl, false, 80);
        press(kVkLeftControl, true, 120);
        press(kVkLeftControl, false, 80);
        break;
      case 1:  // copy
        press(kVkLeftControl, true, 200);
        press(0x43, true, 90);
        press(0x43, false, 60);
        press(kVkLeftControl, false, 70);
        break;
      case 2:  // a capital letter
        press(kVkLeftShift, true, 150);
        press(0x41, true, 80);
        press(0x41, false, 60);
        press(kVkLeftShift, false, 50);
        break;
      case 3:  // Control held down: auto-repeat
        press(kVkRightControl, true, 200);
        press(kVkRightControl, true, 500);
        press(kVkRightControl, true, 33);
        press(kVkRightControl, false, 40);
        break;
      case 4:  // injected keys
        press(kVkLeftControl, true, 100, true);
        press(kVkLeftControl, false, 5, true);
        press(0x56, true, 5, true);
        press(0x56, false, 5, true);
        break;
      default:  // letters
        for (int i = 0; i < 2; ++i) {
          const auto key = static_cast<std::uint16_t>(0x41 + next() % 26);
          press(key, true, 90 + next() % 60);
          press(key, false, 70 + next() % 40);
        }
        break;
    }
  }
  events.resize(kEvents);
  return events;
}

void FeedDoubleControlDetector(benchmark::State& state) {
  const std::vector<HookKeyEvent> events = typing();
  std::size_t double_taps = 0;
  for (auto _ : state) {
    DoubleControlDetector detector;
    double_taps = 0;
    for (const HookKeyEvent& event : events) double_taps += detector.feed(event) ? 1 : 0;
    benchmark::DoNotOptimize(double_taps);
  }
  state.counters["double_taps"] = static_cast<double>(double_taps);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kEvents));
}

BENCHMARK(FeedDoubleControlDetector)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qs

BENCHMARK_MAIN();
