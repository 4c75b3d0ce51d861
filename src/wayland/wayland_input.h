#pragma once
// The seat's keyboard and pointer as the saver needs them: key presses as virtual-key
// codes, button presses, where the keyboard's focus is, and no pointer image over the
// saver's surfaces when asked.

#include <cstdint>
#include <functional>

struct wl_seat;
struct wl_keyboard;
struct wl_pointer;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace tessal {

// The virtual-key code of a key symbol, for the keys the saver tells apart (the
// arrows); every other key gives 0.
int VirtualKeyFromKeysym(uint32_t keysym);

class WaylandInput {
 public:
  // `hidePointer`: the pointer shows no image while it is over a surface of ours.
  WaylandInput(wl_seat* seat, bool hidePointer);
  // The seat has these capabilities now (wl_seat's capability bits).
  void SetCapabilities(uint32_t caps);
  ~WaylandInput();
  WaylandInput(const WaylandInput&) = delete;
  WaylandInput& operator=(const WaylandInput&) = delete;

  std::function<void(int virtualKey)> onKeyDown;
  std::function<void()> onButtonDown;
  // The seat has a keyboard, and whether that keyboard's focus is on a surface of this
  // connection; the call hears of each change of either.
  bool HasKeyboard() const { return keyboard_ != nullptr; }
  bool KeyboardFocused() const { return focused_; }
  std::function<void()> onKeyboardFocus;

 private:
  // The key map the compositor sends: a key's code means what the map says (a virtual
  // keyboard brings its own map, with codes of its own choosing).
  void SetKeymap(int fd, uint32_t size);
  int VirtualKey(uint32_t key) const;
  void SetFocused(bool focused);

  wl_seat* seat_;
  bool hidePointer_;
  xkb_context* xkb_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;
  wl_keyboard* keyboard_ = nullptr;
  bool focused_ = false;
  wl_pointer* pointer_ = nullptr;
};

}  // namespace tessal
