#include "shortcut/key_code_table.h"

#include <xkbcommon/xkbcommon.h>

#include "shortcut/double_control_detector.h"

namespace qs {
namespace {

std::uint16_t virtual_key(xkb_keysym_t symbol) {
  switch (symbol) {
    case XKB_KEY_Control_L: return kVkLeftControl;
    case XKB_KEY_Control_R: return kVkRightControl;
    case XKB_KEY_Shift_L: return kVkLeftShift;
    case XKB_KEY_Shift_R: return kVkRightShift;
    case XKB_KEY_Alt_L: return kVkLeftAlt;
    case XKB_KEY_Alt_R:
    case XKB_KEY_ISO_Level3_Shift: return kVkRightAlt;
    case XKB_KEY_Super_L: return kVkLeftWindows;
    case XKB_KEY_Super_R: return kVkRightWindows;
    default: return kVkOrdinary;
  }
}

}  // namespace

KeyCodeTable key_code_table(xkb_keymap* keymap, xkb_state* state) {
  KeyCodeTable table;
  table.fill(kVkOrdinary);
  const xkb_keycode_t first = xkb_keymap_min_keycode(keymap);
  const xkb_keycode_t last = xkb_keymap_max_keycode(keymap);
  for (xkb_keycode_t key = first; key <= last && key < table.size(); ++key) {
    const xkb_layout_index_t layout = xkb_state_key_get_layout(state, key);
    if (layout == XKB_LAYOUT_INVALID) continue;
    const xkb_keysym_t* symbols = nullptr;
    if (xkb_keymap_key_get_syms_by_level(keymap, key, layout, 0, &symbols) == 1) {
      table[key] = virtual_key(symbols[0]);
    }
  }
  return table;
}

}  // namespace qs
