#pragma once
// WindowFinder: FindWindowA, and bringing a found window to the front.
#include <cstdint>
#include <string_view>

namespace tessal {

// FindWindowA(NULL, caption): a window of any process on the display whose title is the
// caption. The caption arrives as code page 932 bytes, as the A function takes it.
class WindowFinder {
 public:
  virtual ~WindowFinder() = default;
  // The window's id, or 0 when there is none (or no display, or the search failed).
  virtual uint32_t FindWindowA(std::string_view captionCp932) = 0;
  // ShowWindow(SW_RESTORE) then SetForegroundWindow: a found window, minimised or
  // covered, shown again in front with the keyboard. False when that could not be asked.
  virtual bool BringToFront(uint32_t window) = 0;
};

}  // namespace tessal
