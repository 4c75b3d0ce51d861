/*
 * Turns one seat's keyboard and pointer events into three callbacks: a key went down, a button
 * went down, the keyboard focus changed. The seat's capabilities decide which devices are held,
 * and their listeners carry this object's address. The compositor's keymap and modifier events
 * feed an xkb state, through which a key code becomes a keysym and then an arrow's virtual key or
 * 0. Keys are reported even when they are no arrows.
 */
#include "wayland/wayland_input.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstring>

#include "core/music/virtual_key_codes.h"

namespace tessal {

namespace {

// Key codes of the map are the Linux input codes plus 8.
constexpr uint32_t kXkbCodeOffset = 8;

WaylandInput* Self(void* data) { return static_cast<WaylandInput*>(data); }

}  // namespace

// A keypad key counts as an arrow only while it gives the arrow's keysym: where Num Lock makes it
// XKB_KEY_KP_4 instead of XKB_KEY_KP_Left, the answer is 0.
int VirtualKeyFromKeysym(uint32_t keysym) {
  switch (keysym) {
    case XKB_KEY_Left: case XKB_KEY_KP_Left: return VK_LEFT;
    case XKB_KEY_Up: case XKB_KEY_KP_Up: return VK_UP;
    case XKB_KEY_Right: case XKB_KEY_KP_Right: return VK_RIGHT;
    case XKB_KEY_Down: case XKB_KEY_KP_Down: return VK_DOWN;
    default: return 0;
  }
}

WaylandInput::WaylandInput(wl_seat* seat, bool hidePointer) : seat_(seat), hidePointer_(hidePointer) {}

WaylandInput::~WaylandInput() {
  if (keyboard_) wl_keyboard_destroy(keyboard_);
  if (pointer_) wl_pointer_destroy(pointer_);
  if (state_) xkb_state_unref(state_);
  if (keymap_) xkb_keymap_unref(keymap_);
  if (xkb_) xkb_context_unref(xkb_);
}

// Takes over the descriptor and closes it whatever happens, as each keymap event brings a new one.
// The mapping outlives the close and is needed only until the text is compiled.
void WaylandInput::SetKeymap(int fd, uint32_t size) {
  if (!xkb_) xkb_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  void* text = size > 0 ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
  close(fd);
  if (text == MAP_FAILED || !xkb_) return;
  // The size counts the closing zero byte; strnlen leaves it out and stays within the mapping if
  // there is none.
  xkb_keymap* keymap = xkb_keymap_new_from_buffer(
      xkb_, static_cast<const char*>(text), strnlen(static_cast<const char*>(text), size),
      XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
  munmap(text, size);
  // A text that does not compile leaves the former map and its state in use.
  if (!keymap) return;
  if (state_) xkb_state_unref(state_);
  if (keymap_) xkb_keymap_unref(keymap_);
  keymap_ = keymap;
  state_ = xkb_state_new(keymap_);
}

int WaylandInput::VirtualKey(uint32_t key) const {
  // Without a map nothing tells what the key is: it counts as one that is no arrow.
  if (!state_) return 0;
  // Linux code 105, the left arrow, is looked up as 113.
  return VirtualKeyFromKeysym(xkb_state_key_get_one_sym(state_, key + kXkbCodeOffset));
}

void WaylandInput::SetFocused(bool focused) {
  focused_ = focused;
  if (onKeyboardFocus) onKeyboardFocus();
}

// Compares what the seat now offers with what is held, so the same announcement twice changes
// nothing: a device is taken when it appears and destroyed when it goes.
void WaylandInput::SetCapabilities(uint32_t caps) {
  WaylandInput* in = this;
  wl_seat* seat = seat_;
  if (!seat) return;
  const bool keyboard = caps & WL_SEAT_CAPABILITY_KEYBOARD;
  const bool pointer = caps & WL_SEAT_CAPABILITY_POINTER;
  if (keyboard && !in->keyboard_) {
    static const wl_keyboard_listener listener = {
        [](void* d, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
          if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1)
            Self(d)->SetKeymap(fd, size);
          else
            close(fd);
        },
        [](void* d, wl_keyboard*, uint32_t, wl_surface*, wl_array*) { Self(d)->SetFocused(true); },
        [](void* d, wl_keyboard*, uint32_t, wl_surface*) { Self(d)->SetFocused(false); },
        [](void* d, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
          // Releases are ignored, and the key's meaning follows the modifiers last reported.
          if (state == WL_KEYBOARD_KEY_STATE_PRESSED && Self(d)->onKeyDown)
            Self(d)->onKeyDown(Self(d)->VirtualKey(key));
        },
        [](void* d, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
           uint32_t group) {
          // Modifiers can only be applied once a map has been compiled; before that they are
          // dropped.
          if (Self(d)->state_)
            xkb_state_update_mask(Self(d)->state_, depressed, latched, locked, 0, 0, group);
        },
        [](void*, wl_keyboard*, int32_t, int32_t) {}};
    in->keyboard_ = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(in->keyboard_, &listener, in);
  } else if (!keyboard && in->keyboard_) {
    wl_keyboard_destroy(in->keyboard_);
    in->keyboard_ = nullptr;
    // A destroyed keyboard gets no leave event any more, so the focus is taken away by hand and
    // the owner told.
    SetFocused(false);
  }
  if (pointer && !in->pointer_) {
    static const wl_pointer_listener listener = {
        [](void* d, wl_pointer* p, uint32_t serial, wl_surface*, wl_fixed_t, wl_fixed_t) {
          // No surface: the pointer shows nothing while it is over ours.
          if (Self(d)->hidePointer_) wl_pointer_set_cursor(p, serial, nullptr, 0, 0);
        },
        [](void*, wl_pointer*, uint32_t, wl_surface*) {},
        // Motion does nothing: the saver runs on however far the pointer moves.
        [](void*, wl_pointer*, uint32_t, wl_fixed_t, wl_fixed_t) {},
        [](void* d, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t state) {
          if (state == WL_POINTER_BUTTON_STATE_PRESSED && Self(d)->onButtonDown)
            Self(d)->onButtonDown();
        },
        [](void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {},
        [](void*, wl_pointer*) {},
        [](void*, wl_pointer*, uint32_t) {},
        [](void*, wl_pointer*, uint32_t, uint32_t) {},
        [](void*, wl_pointer*, uint32_t, int32_t) {},
        [](void*, wl_pointer*, uint32_t, int32_t) {}};
    in->pointer_ = wl_seat_get_pointer(seat);
    wl_pointer_add_listener(in->pointer_, &listener, in);
  } else if (!pointer && in->pointer_) {
    wl_pointer_destroy(in->pointer_);
    in->pointer_ = nullptr;
  }
}

}  // namespace tessal
