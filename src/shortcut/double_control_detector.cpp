#include "shortcut/double_control_detector.h"

#include <utility>

namespace qs {
namespace {

// A press released within this many ms is a tap; a second tap released within this many ms of
// the first completes a double tap. Both bounds count.
constexpr std::uint32_t kTapMs = 600;

// The modifier's bit in the held mask, 0 for an ordinary key. A generic code shares the bit of
// its left-hand key.
constexpr std::uint8_t modifier_bit(std::uint16_t key_code) {
  switch (key_code) {
    case kVkControl:
    case kVkLeftControl: return 0x01;
    case kVkRightControl: return 0x02;
    case kVkShift:
    case kVkLeftShift: return 0x04;
    case kVkRightShift: return 0x08;
    case kVkAlt:
    case kVkLeftAlt: return 0x10;
    case kVkRightAlt: return 0x20;
    case kVkLeftWindows: return 0x40;
    case kVkRightWindows: return 0x80;
    default: return 0;
  }
}

constexpr bool is_control(std::uint16_t key_code) {
  return key_code == kVkControl || key_code == kVkLeftControl || key_code == kVkRightControl;
}

// Unsigned subtraction: a wrap of the 32-bit time between the two changes nothing.
constexpr bool within_tap(std::uint32_t earlier, std::uint32_t later) { return later - earlier <= kTapMs; }

}  // namespace

bool DoubleControlDetector::feed(const HookKeyEvent& event) {
  if (event.injected) {
    control_down_at_.reset();
    last_tap_at_.reset();
    return false;
  }
  const std::uint8_t bit = modifier_bit(event.key_code);
  if (bit == 0) {
    if (event.down) {
      control_down_at_.reset();
      last_tap_at_.reset();
    }
    return false;
  }
  const bool control = is_control(event.key_code);

  if (event.down) {
    const std::uint8_t was = held_modifiers_;
    held_modifiers_ = was | bit;
    if (control && (was & bit) != 0) {
      // The keyboard's auto-repeat: the press keeps the time of its first key-down.
    } else if (control && held_modifiers_ == bit) {
      control_down_at_ = event.event_time;
    } else {
      // Another modifier, or Control while another modifier (the other Control too) is held.
      control_down_at_.reset();
      last_tap_at_.reset();
    }
    return false;
  }

  held_modifiers_ &= static_cast<std::uint8_t>(~bit);
  if (!control) {
    control_down_at_.reset();
    last_tap_at_.reset();
    return false;
  }
  const std::optional<std::uint32_t> pressed = std::exchange(control_down_at_, std::nullopt);
  if (!pressed) return false;
  if (held_modifiers_ != 0 || !within_tap(*pressed, event.event_time)) {
    last_tap_at_.reset();
    return false;
  }
  const std::optional<std::uint32_t> previous = std::exchange(last_tap_at_, std::nullopt);
  if (previous && within_tap(*previous, event.event_time)) return true;
  last_tap_at_ = event.event_time;
  return false;
}

}  // namespace qs
