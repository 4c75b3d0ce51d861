#pragma once
// X11SaverFlags: SystemParametersInfoA's two saver flags, the grab while a saver runs.
#include <cstdint>
#include <functional>

#include "platform/system_parameters.h"

struct xcb_connection_t;

namespace tessal {

// The saver flags on X11. While a saver runs, its window holds the keyboard and pointer
// grab, so no other program gets input or can grab it in turn; stopping releases it.
// It also keeps the X server's own saver off (a reset as the saver starts, as its window
// shows, flag or not, and on every tick), as input would. The server's screen-saver and power settings are
// never changed (SPI_SETSCREENSAVEACTIVE is only recorded).
class X11SaverFlags : public SystemParameters {
 public:
  // The connection the grab is taken on; by default the application's own X
  // connection, since grabbed input is delivered to the grabbing client. Null when
  // there is none (no X display, another platform).
  using ConnectionSource = std::function<xcb_connection_t*()>;
  explicit X11SaverFlags(ConnectionSource connection = QtConnection);

  bool SystemParametersInfoA(uint32_t action, int32_t uiParam, void* pvParam,
                             uint32_t fWinIni) override;
  bool SaverRunning() const override { return running_; }
  void SaverWindowShown(uint32_t windowId) override;
  void KeepSaverGrab() override;

  // The last SPI_SETSCREENSAVEACTIVE value (true until told otherwise).
  bool ScreenSaveActive() const { return screenSaveActive_; }
  // Both grabs were held at the last attempt (the last tick, or the window's show).
  bool Grabbed() const { return keyboardGrabbed_ && pointerGrabbed_; }

  static xcb_connection_t* QtConnection();
  // At the process's very end: the saver window shown last is destroyed and the grabs
  // let go, and the server has done so on return. A thread stuck in a file system that
  // does not answer keeps the process, and with it the window, from going.
  static void TakeDownAtEnd(xcb_connection_t* c);

 private:
  void TryGrab();
  void Release();
  void ResetServerSaver();

  ConnectionSource connection_;
  uint32_t window_ = 0;
  bool running_ = false;
  bool screenSaveActive_ = true;
  bool keyboardGrabbed_ = false;
  bool pointerGrabbed_ = false;
};

}  // namespace tessal
