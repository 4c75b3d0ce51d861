#pragma once
// SystemParameters: SystemParametersInfoA for the saver flags.
#include <cstdint>

namespace tessal {

// The SPI_* flags: screen saving on or off (recorded, never changed on X11), and "a
// saver runs" (input held by the saver: here a keyboard and pointer grab).
inline constexpr uint32_t SPI_SETSCREENSAVEACTIVE = 17;
inline constexpr uint32_t SPI_SETSCREENSAVERRUNNING = 97;

// SystemParametersInfoA for the two saver flags. "A saver runs" makes the saver window
// take the keyboard and pointer grab once it is shown; "stopped" releases it. Screen
// saving stays on: SPI_SETSCREENSAVEACTIVE changes nothing on X11 and is only recorded.
class SystemParameters {
 public:
  virtual ~SystemParameters() = default;
  virtual bool SystemParametersInfoA(uint32_t action, int32_t uiParam, void* pvParam,
                                     uint32_t fWinIni) = 0;
  // The flag as the last SPI_SETSCREENSAVERRUNNING call left it.
  virtual bool SaverRunning() const = 0;
  // The saver window (an X11 window id) has been mapped: while the flag says a saver
  // runs, it tries to take the keyboard and pointer grab (once, without waiting).
  virtual void SaverWindowShown(uint32_t windowId) = 0;
  // Called on every tick of the saver: tries again for a grab not yet held (another
  // program may hold one for a while), so the saver holds it as soon as it can; and
  // keeps the display server's own saver from blanking the screen over ours.
  virtual void KeepSaverGrab() = 0;
};

}  // namespace tessal
