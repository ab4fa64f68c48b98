// The virtual-key code of every X keycode under a keyboard map, built once per map or layout
// change so that the key watcher only looks codes up.
#pragma once

#include <array>
#include <cstdint>

struct xkb_keymap;
struct xkb_state;

namespace qs {

// Indexed by X keycode (8 to 255); the modifier keys get their virtual-key codes, every other
// key the ordinary code.
using KeyCodeTable = std::array<std::uint16_t, 256>;

// Each key is known by its first-level symbol in the layout that `state` has in effect for it,
// so that a held Shift or a level switch does not change what key it is.
KeyCodeTable key_code_table(xkb_keymap* keymap, xkb_state* state);

}  // namespace qs
