#pragma once
// Notice that one of our own windows has been destroyed by another program (a window
// manager's kill, `xdotool windowclose`): Qt keeps running without it and says nothing.

#include <QtCore/QAbstractNativeEventFilter>

#include <cstdint>
#include <functional>

namespace tessal {

class X11WindowGone final : public QAbstractNativeEventFilter {
 public:
  // Watches from now until this object goes; `gone` runs when the X server reports the
  // window destroyed. Off X11 nothing is ever reported.
  X11WindowGone(uint32_t window, std::function<void()> gone);
  ~X11WindowGone() override;
  X11WindowGone(const X11WindowGone&) = delete;
  X11WindowGone& operator=(const X11WindowGone&) = delete;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  uint32_t window_;
  std::function<void()> gone_;
};

}  // namespace tessal
