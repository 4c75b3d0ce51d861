#pragma once
// Windows virtual-key codes for Qt keys: the key handlers speak in these codes.

#include <Qt>

#include "core/music/virtual_key_codes.h"

namespace tessal {

// The virtual-key code of a Qt key (with the keypad modifier telling keypad digits and
// operators apart); 0 for a key that has none.
int VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

}  // namespace tessal
