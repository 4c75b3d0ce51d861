#pragma once
// X11WindowFinder: FindWindowA over the display's top-level windows, and a found window
// brought to the front.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/window_finder.h"

struct xcb_connection_t;

namespace tessal {

// FindWindowA on X11: walks the whole window tree of every screen (client windows sit
// below a window manager's frames) and compares _NET_WM_NAME, or WM_NAME where that
// is missing. Mapped or not makes no difference. Without a display nothing is found.
class X11WindowFinder : public WindowFinder {
 public:
  // `display` as for xcb_connect (null: $DISPLAY). The connection opens at the first
  // search.
  explicit X11WindowFinder(const char* display = nullptr);
  ~X11WindowFinder() override;
  X11WindowFinder(const X11WindowFinder&) = delete;
  X11WindowFinder& operator=(const X11WindowFinder&) = delete;

  uint32_t FindWindowA(std::string_view captionCp932) override;

  // The same search with a UTF-8 title.
  uint32_t FindByTitle(std::string_view utf8Title);

  // Mapped again (a minimised window is unmapped; the window manager restores it on a
  // map), then activated: through the window manager (_NET_ACTIVE_WINDOW, as a pager
  // asks for it) where one runs, else raised and given the input focus.
  bool BringToFront(uint32_t window) override;

 private:
  bool Connect();

  std::string display_;
  bool hasDisplayName_;
  xcb_connection_t* c_ = nullptr;
  bool triedConnect_ = false;
  uint32_t netWmName_ = 0;
  uint32_t utf8String_ = 0;
};

}  // namespace tessal
