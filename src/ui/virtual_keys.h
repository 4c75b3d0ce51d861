#pragma once
// Windows virtual-key codes for Qt keys: the key handlers speak in these codes.

#include <Qt>

namespace tessal {

inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_RIGHT = 0x27;

// The virtual-key code of a Qt key (with the keypad modifier telling keypad digits and
// operators apart); 0 for a key that has none.
int VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

}  // namespace tessal
