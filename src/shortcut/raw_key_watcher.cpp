#include "shortcut/raw_key_watcher.h"

#include <xcb/xcb.h>
#include <xcb/xinput.h>
// The XKB binding names a struct member `explicit`, a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>

#include <cstdlib>
#include <expected>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/text_result.h"
#include "platform/try.h"
#include "shortcut/double_control_detector.h"
#include "shortcut/key_code_table.h"

// Raw events only observe: the key-up that completes a double tap reaches the focused window
// whatever happens here. Holding it back while the panel has the focus cannot be done on X11.

namespace qs {
namespace {

constexpr std::string_view kLost = "the connection to the X display was lost";

struct Free {
  void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T>
using Reply = std::unique_ptr<T, Free>;

struct Disconnect {
  void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
struct ContextUnref {
  void operator()(xkb_context* context) const { xkb_context_unref(context); }
};
struct KeymapUnref {
  void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};
struct StateUnref {
  void operator()(xkb_state* state) const { xkb_state_unref(state); }
};

// A failed request: the lost connection when that is why, else `otherwise`.
std::string failure(xcb_connection_t* connection, std::string_view otherwise) {
  return std::string(xcb_connection_has_error(connection) != 0 ? kLost : otherwise);
}

// The XInput major opcode, once the server has agreed to XInput 2.
TextResult<std::uint8_t> start_xinput2(xcb_connection_t* connection) {
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_input_id);
  if (extension == nullptr || extension->present == 0) {
    return std::unexpected(failure(connection, "the X server has no XInput extension"));
  }
  // 2.1 and later deliver raw events during another client's grab as well.
  Reply<xcb_input_xi_query_version_reply_t> version(
      xcb_input_xi_query_version_reply(connection, xcb_input_xi_query_version(connection, 2, 2), nullptr));
  if (!version) return std::unexpected(failure(connection, "the X server did not tell its XInput version"));
  if (version->major_version < 2) {
    return std::unexpected("the X server has XInput " + std::to_string(version->major_version) + "." +
                           std::to_string(version->minor_version) + ", and 2.0 or later is needed");
  }
  return extension->major_opcode;
}

TextResult<void> select_xinput_events(xcb_connection_t* connection, xcb_window_t root) {
  struct Mask {
    xcb_input_event_mask_t head;
    std::uint32_t bits;
  };
  const Mask masks[] = {
      {{XCB_INPUT_DEVICE_ALL_MASTER, 1},
       XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE},
      {{XCB_INPUT_DEVICE_ALL, 1}, XCB_INPUT_XI_EVENT_MASK_HIERARCHY},
  };
  Reply<xcb_generic_error_t> error(
      xcb_request_check(connection, xcb_input_xi_select_events_checked(connection, root, 2, &masks[0].head)));
  if (error || xcb_connection_has_error(connection) != 0) {
    return std::unexpected(failure(connection, "the X server refused to report key events"));
  }
  return {};
}

// The ids of the devices that software types on: every XTEST keyboard.
TextResult<std::vector<std::uint16_t>> xtest_keyboards(xcb_connection_t* connection) {
  Reply<xcb_input_xi_query_device_reply_t> devices(xcb_input_xi_query_device_reply(
      connection, xcb_input_xi_query_device(connection, XCB_INPUT_DEVICE_ALL), nullptr));
  if (!devices) return std::unexpected(failure(connection, "the X server did not list its input devices"));
  constexpr std::string_view kSuffix = "XTEST keyboard";
  std::vector<std::uint16_t> found;
  for (auto it = xcb_input_xi_query_device_infos_iterator(devices.get()); it.rem > 0;
       xcb_input_xi_device_info_next(&it)) {
    const xcb_input_xi_device_info_t* info = it.data;
    if (info->type == XCB_INPUT_DEVICE_TYPE_MASTER_POINTER || info->type == XCB_INPUT_DEVICE_TYPE_MASTER_KEYBOARD) {
      continue;
    }
    const std::string_view name(xcb_input_xi_device_info_name(info),
                                static_cast<std::size_t>(xcb_input_xi_device_info_name_length(info)));
    if (name.ends_with(kSuffix)) found.push_back(info->deviceid);
  }
  return found;
}

// The core keyboard's map as xkbcommon reads it, with the layout in effect, and the table built
// from both.
class Keyboard {
 public:
  static TextResult<Keyboard> start(xcb_connection_t* connection) {
    std::uint8_t event_base = 0;
    if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &event_base, nullptr)) {
      return std::unexpected(failure(connection, "the X server has no usable XKB extension"));
    }
    const std::int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    if (device == -1) return std::unexpected(failure(connection, "the X server has no core keyboard"));
    std::unique_ptr<xkb_context, ContextUnref> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (!context) return std::unexpected(std::string("cannot start reading keyboard maps"));
    Keyboard keyboard(connection, event_base, device, std::move(context));
    QS_TRY(keyboard.select_events());
    QS_TRY(keyboard.read_keymap());
    return keyboard;
  }

  std::uint8_t event_base() const { return event_base_; }
  const KeyCodeTable& table() const { return table_; }

  // Follows a change of the map or of the layout in effect; other XKB events change nothing.
  TextResult<void> handle(const xcb_generic_event_t& event) {
    switch (reinterpret_cast<const xcb_xkb_new_keyboard_notify_event_t&>(event).xkbType) {
      case XCB_XKB_NEW_KEYBOARD_NOTIFY:
      case XCB_XKB_MAP_NOTIFY: return read_keymap();
      case XCB_XKB_STATE_NOTIFY: {
        const auto& notify = reinterpret_cast<const xcb_xkb_state_notify_event_t&>(event);
        const xkb_layout_index_t before = xkb_state_serialize_layout(state_.get(), XKB_STATE_LAYOUT_EFFECTIVE);
        xkb_state_update_mask(state_.get(), notify.baseMods, notify.latchedMods, notify.lockedMods,
                              static_cast<xkb_layout_index_t>(notify.baseGroup),
                              static_cast<xkb_layout_index_t>(notify.latchedGroup), notify.lockedGroup);
        if (xkb_state_serialize_layout(state_.get(), XKB_STATE_LAYOUT_EFFECTIVE) != before) {
          table_ = key_code_table(keymap_.get(), state_.get());
        }
        return {};
      }
      default: return {};
    }
  }

 private:
  Keyboard(xcb_connection_t* connection, std::uint8_t event_base, std::int32_t device,
           std::unique_ptr<xkb_context, ContextUnref> context)
      : connection_(connection), event_base_(event_base), device_(device), context_(std::move(context)) {}

  TextResult<void> select_events() {
    constexpr std::uint16_t kEvents =
        XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY | XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
    constexpr std::uint16_t kMapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS;
    constexpr std::uint16_t kGroupParts =
        XCB_XKB_STATE_PART_GROUP_BASE | XCB_XKB_STATE_PART_GROUP_LATCH | XCB_XKB_STATE_PART_GROUP_LOCK;
    xcb_xkb_select_events_details_t details{};
    details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.affectState = kGroupParts;
    details.stateDetails = kGroupParts;
    Reply<xcb_generic_error_t> error(xcb_request_check(
        connection_, xcb_xkb_select_events_aux_checked(connection_, static_cast<xcb_xkb_device_spec_t>(device_),
                                                       kEvents, 0, 0, kMapParts, kMapParts, &details)));
    if (error || xcb_connection_has_error(connection_) != 0) {
      return std::unexpected(failure(connection_, "the X server refused to report keyboard map changes"));
    }
    return {};
  }

  TextResult<void> read_keymap() {
    std::unique_ptr<xkb_keymap, KeymapUnref> keymap(
        xkb_x11_keymap_new_from_device(context_.get(), connection_, device_, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) return std::unexpected(failure(connection_, "cannot read the keyboard map of the X server"));
    std::unique_ptr<xkb_state, StateUnref> state(xkb_x11_state_new_from_device(keymap.get(), connection_, device_));
    if (!state) return std::unexpected(failure(connection_, "cannot read the keyboard state of the X server"));
    table_ = key_code_table(keymap.get(), state.get());
    keymap_ = std::move(keymap);
    state_ = std::move(state);
    return {};
  }

  xcb_connection_t* connection_;
  std::uint8_t event_base_;
  std::int32_t device_;
  std::unique_ptr<xkb_context, ContextUnref> context_;
  std::unique_ptr<xkb_keymap, KeymapUnref> keymap_;
  std::unique_ptr<xkb_state, StateUnref> state_;
  KeyCodeTable table_{};
};

bool contains(const std::vector<std::uint16_t>& ids, std::uint16_t id) {
  for (const std::uint16_t each : ids) {
    if (each == id) return true;
  }
  return false;
}

TextResult<void> watch(xcb_connection_t* connection, const std::function<void()>& on_double_tap) {
  const std::uint8_t xinput_opcode = QS_TRY(start_xinput2(connection));
  Keyboard keyboard = QS_TRY(Keyboard::start(connection));
  std::vector<std::uint16_t> injecting = QS_TRY(xtest_keyboards(connection));
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  QS_TRY(select_xinput_events(connection, root));

  // Per key event only lookups and the detector's few words: no request, no allocation of ours,
  // no lock.
  DoubleControlDetector detector;
  for (;;) {
    Reply<xcb_generic_event_t> event(xcb_wait_for_event(connection));
    if (!event) return std::unexpected(std::string(kLost));
    const std::uint8_t type = event->response_type & 0x7F;
    if (type == keyboard.event_base()) {
      QS_TRY(keyboard.handle(*event));
      continue;
    }
    if (type != XCB_GE_GENERIC) continue;
    const auto& generic = *reinterpret_cast<const xcb_ge_generic_event_t*>(event.get());
    if (generic.extension != xinput_opcode) continue;
    if (generic.event_type == XCB_INPUT_HIERARCHY) {
      injecting = QS_TRY(xtest_keyboards(connection));
    } else if (generic.event_type == XCB_INPUT_RAW_KEY_PRESS || generic.event_type == XCB_INPUT_RAW_KEY_RELEASE) {
      const auto& raw = *reinterpret_cast<const xcb_input_raw_key_press_event_t*>(event.get());
      const HookKeyEvent key{
          .key_code = raw.detail < keyboard.table().size() ? keyboard.table()[raw.detail] : kVkOrdinary,
          .down = generic.event_type == XCB_INPUT_RAW_KEY_PRESS,
          .injected = contains(injecting, raw.sourceid),
          .event_time = raw.time,
      };
      if (detector.feed(key)) on_double_tap();
    }
  }
}

}  // namespace

TextResult<void> watch_raw_keys(const std::function<void()>& on_double_tap) {
  const std::unique_ptr<xcb_connection_t, Disconnect> connection(xcb_connect(nullptr, nullptr));
  if (xcb_connection_has_error(connection.get()) != 0) {
    return std::unexpected(std::string("cannot connect to the X display"));
  }
  return watch(connection.get(), on_double_tap);
}

}  // namespace qs
