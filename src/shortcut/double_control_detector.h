// Counts taps of a Control key and tells when two quick ones make a double tap. Portable: it sees
// only key codes, directions and the events' own times, and reads no clock.
#pragma once

#include <cstdint>
#include <optional>

namespace qs {

// Virtual-key codes of the modifier keys; every other code is an ordinary key.
inline constexpr std::uint16_t kVkShift = 0x10;
inline constexpr std::uint16_t kVkControl = 0x11;
inline constexpr std::uint16_t kVkAlt = 0x12;
inline constexpr std::uint16_t kVkLeftWindows = 0x5B;
inline constexpr std::uint16_t kVkRightWindows = 0x5C;
inline constexpr std::uint16_t kVkLeftShift = 0xA0;
inline constexpr std::uint16_t kVkRightShift = 0xA1;
inline constexpr std::uint16_t kVkLeftControl = 0xA2;
inline constexpr std::uint16_t kVkRightControl = 0xA3;
inline constexpr std::uint16_t kVkLeftAlt = 0xA4;
inline constexpr std::uint16_t kVkRightAlt = 0xA5;
// What the key watcher gives every key that is not a modifier.
inline constexpr std::uint16_t kVkOrdinary = 0;

struct HookKeyEvent {
  std::uint16_t key_code = kVkOrdinary;
  bool down = false;
  bool injected = false;         // synthesised by software rather than typed
  std::uint32_t event_time = 0;  // ms; wraps around
};

class DoubleControlDetector {
 public:
  // True exactly when this event completes a double tap.
  bool feed(const HookKeyEvent& event);

 private:
  std::optional<std::uint32_t> control_down_at_;  // key-down of a lone Control press not yet released
  std::optional<std::uint32_t> last_tap_at_;      // key-up that completed the previous tap
  std::uint8_t held_modifiers_ = 0;               // one bit per modifier key held down
};

}  // namespace qs
