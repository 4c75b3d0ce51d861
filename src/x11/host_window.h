#pragma once
// The foreign window a preview is embedded in: its rectangle, the style and parent of our
// own window, and a watch on the host's life. X11 window ids stand in for window handles.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

typedef struct xcb_connection_t xcb_connection_t;
class QSocketNotifier;
class QTimer;

namespace tessal {

inline constexpr int32_t GWL_STYLE = -16;
inline constexpr uint32_t WS_CHILD = 0x40000000u;
inline constexpr uint32_t WS_POPUP = 0x80000000u;
inline constexpr uint32_t WS_VISIBLE = 0x10000000u;

struct WindowRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  bool operator==(const WindowRect&) const = default;
};

class HostWindows {
 public:
  virtual ~HostWindows() = default;
  // The window's inside in root coordinates (an X border lies outside it, and a child
  // can only cover the inside); nullopt when the id names no window.
  virtual std::optional<WindowRect> GetWindowRect(uint32_t window) = 0;
  // Empty when the window can hold the preview as a child; otherwise why not, as the
  // end of a sentence that begins with the handle ("is the root window").
  virtual std::string HostProblem(uint32_t window) = 0;
  // Style word of one of our own windows (GWL_STYLE only; 0 for anything else).
  virtual uint32_t GetWindowLongA(uint32_t window, int32_t index) = 0;
  // Writes the style word. WS_CHILD takes the window out of the window manager's hands
  // (override-redirect), as a child window is never managed.
  virtual void SetWindowLongA(uint32_t window, int32_t index, uint32_t value) = 0;
  // Makes `host` (any window on the display) the parent of our window `child`.
  virtual void SetParent(uint32_t child, uint32_t host) = 0;
  // Watches the host: `gone` runs once when it is destroyed, or unmapped and not mapped
  // again shortly after; `resized` runs with its new inner size in pixels. False when
  // the host cannot be watched (it no longer exists).
  virtual bool Watch(uint32_t host, std::function<void()> gone,
                     std::function<void(int32_t width, int32_t height)> resized) = 0;
};

// The real one: geometry and the watch on a private xcb connection (Qt says nothing about
// foreign windows), style and parent through Qt's own windows.
class X11HostWindows final : public HostWindows {
 public:
  // How long an unmapped host may stay unmapped before it counts as gone.
  static constexpr int kUnmapGraceMs = 400;

  X11HostWindows();
  ~X11HostWindows() override;
  X11HostWindows(const X11HostWindows&) = delete;
  X11HostWindows& operator=(const X11HostWindows&) = delete;

  // False when the X display could not be opened.
  bool Connected() const;

  std::optional<WindowRect> GetWindowRect(uint32_t window) override;
  std::string HostProblem(uint32_t window) override;
  uint32_t GetWindowLongA(uint32_t window, int32_t index) override;
  void SetWindowLongA(uint32_t window, int32_t index, uint32_t value) override;
  void SetParent(uint32_t child, uint32_t host) override;
  bool Watch(uint32_t host, std::function<void()> gone,
             std::function<void(int32_t, int32_t)> resized) override;

 private:
  void DrainEvents();
  void Gone();
  bool HostMapped();

  xcb_connection_t* c_ = nullptr;
  int screen_ = 0;
  uint32_t host_ = 0;
  int32_t width_ = -1;
  int32_t height_ = -1;
  bool ended_ = false;
  std::function<void()> gone_;
  std::function<void(int32_t, int32_t)> resized_;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::unique_ptr<QTimer> unmapTimer_;
};

}  // namespace tessal
