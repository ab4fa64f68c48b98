#include "shortcut/key_code_table.h"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>
#include <string>

namespace qs {
namespace {

struct Layout {
  std::string layouts;
  std::string variants;
  std::string options;
  xkb_layout_index_t in_effect = 0;
  std::uint16_t left_alt, right_alt, super_left, caps_lock;
  friend void PrintTo(const Layout& l, std::ostream* os) {
    *os << l.layouts << "(" << l.variants << ") " << l.options << " " << l.in_effect;
  }
};

// Keycodes of the evdev rules, which X servers use.
constexpr xkb_keycode_t kLeftCtrl = 37, kRightCtrl = 105, kLeftShift = 50, kRightShift = 62, kLeftAlt = 64,
                        kRightAlt = 108, kLeftSuper = 133, kRightSuper = 134, kCapsLock = 66, kKeyA = 38, kKeyC = 54;

class KeyCodes : public testing::TestWithParam<Layout> {};

TEST_P(KeyCodes, ComeFromEachKeysFirstLevel) {
  const Layout& layout = GetParam();
  std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS),
                                                                     xkb_context_unref);
  ASSERT_TRUE(context);
  const xkb_rule_names names{"evdev", "pc105", layout.layouts.c_str(), layout.variants.c_str(), layout.options.c_str()};
  std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap(
      xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS), xkb_keymap_unref);
  ASSERT_TRUE(keymap);
  std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> state(xkb_state_new(keymap.get()), xkb_state_unref);
  // Shift held changes no key's code; the locked layout does choose the symbols.
  xkb_state_update_mask(state.get(), 1, 0, 0, 0, 0, layout.in_effect);

  const KeyCodeTable table = key_code_table(keymap.get(), state.get());
  EXPECT_EQ(table[kLeftCtrl], 0xA2);
  EXPECT_EQ(table[kRightCtrl], 0xA3);
  EXPECT_EQ(table[kLeftShift], 0xA0);
  EXPECT_EQ(table[kRightShift], 0xA1);
  EXPECT_EQ(table[kLeftAlt], layout.left_alt);
  EXPECT_EQ(table[kRightAlt], layout.right_alt);
  EXPECT_EQ(table[kLeftSuper], layout.super_left);
  EXPECT_EQ(table[kRightSuper], 0x5C);
  EXPECT_EQ(table[kCapsLock], layout.caps_lock);
  EXPECT_EQ(table[kKeyA], 0);
  EXPECT_EQ(table[kKeyC], 0);
  EXPECT_EQ(table[0], 0);
  EXPECT_EQ(table[255], 0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, KeyCodes,
                         testing::Values(Layout{"us", "", "", 0, 0xA4, 0xA5, 0x5B, 0},
                                         // Right Alt is AltGr (ISO_Level3_Shift).
                                         Layout{"de", "", "", 0, 0xA4, 0xA5, 0x5B, 0},
                                         // Caps Lock made a Control key; left Alt and the Windows key swapped.
                                         Layout{"us", "", "ctrl:nocaps,altwin:swap_lalt_lwin", 0, 0x5B, 0xA5, 0xA4,
                                                0xA2},
                                         // A second layout whose Caps Lock is ISO_Level3_Shift and right Alt is
                                         // ISO_Level5_Shift, an ordinary key: the layout in effect decides.
                                         Layout{"us,de", ",neo", "", 0, 0xA4, 0xA5, 0x5B, 0},
                                         Layout{"us,de", ",neo", "", 1, 0xA4, 0, 0x5B, 0xA5}));

}  // namespace
}  // namespace qs
