#pragma once
// The Windows virtual-key codes the key handlers speak in, whichever display system the
// key came from (Qt keys on X11, keysyms on Wayland): the arrows, which the music's key
// rule takes while an audio CD plays.

namespace tessal {

inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;

}  // namespace tessal
