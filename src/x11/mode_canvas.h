#pragma once
// X11Canvas: the display mode's side of X: a window of someone else's (or the root) to draw into,
// its size and life, the photograph, and putting composed frames on it. A private xcb connection;
// nothing here selects input, so the daemon keeps the keyboard and pointer.

#include <QtGui/QImage>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/wave/water.h"
#include "x11/shm_image.h"
#include "x11/xcb_reply.h"

namespace tessal {

struct CanvasEvents {
  bool gone = false;                   // the window was destroyed, or the connection broke
  std::optional<QSize> resized;        // the last new size seen
  bool monitorsChanged = false;        // drawing on the root: its monitors may have changed
};

class X11Canvas {
 public:
  ~X11Canvas();
  X11Canvas(const X11Canvas&) = delete;
  X11Canvas& operator=(const X11Canvas&) = delete;

  // Connects to $DISPLAY and takes `window` (0: the root window of the default screen).
  // Null with a one-line reason when the display or the window cannot be used.
  // `sharedMemory` false keeps frames to plain PutImage requests.
  static std::unique_ptr<X11Canvas> Open(uint32_t window, std::string& error,
                                         bool sharedMemory = true);

  uint32_t Window() const { return window_; }
  // The window is the screen's root window.
  bool OnRoot() const { return window_ == root_; }
  QSize Size() const { return size_; }
  // The window's top left corner in root coordinates, as of the last size change.
  QPoint RootPosition() const { return position_; }
  QSize ScreenSize() const { return screenSize_; }
  int Fd() const;

  // The screenshot a daemon left on the window (_SCREENSAVER_SCREENSHOT), if any.
  std::optional<QImage> Screenshot();
  // The whole screen as it is now.
  std::optional<QImage> GrabScreen();
  // Drawing on the root window: its monitors (one water each); otherwise the window alone.
  std::vector<PixelRect> Monitors();

  // Puts the image (RGB32) at the window's top left: through a shared memory segment
  // where the server offers MIT-SHM (a local display), else in PutImage requests that
  // fit the server's limit. False when the connection has broken.
  bool Put(const QImage& frame);
  // Frames go through shared memory.
  bool SharedMemory() const { return shmUsable_; }
  // Memory for a frame of `size` (stride = width) inside the shared segment, so a frame
  // composed there needs no copy; null where frames cannot be shared. The memory of an
  // earlier call is given up.
  uint32_t* FrameMemory(QSize size);

  // Handles every event that has arrived, without waiting.
  CanvasEvents Drain();

 private:
  X11Canvas() = default;
  std::optional<QImage> GetImage(uint32_t drawable, int width, int height, uint8_t depth);
  bool Refresh(std::string& error);
  bool PutShared(const QImage& frame, int width, int height);
  void PutRequests(const QImage& frame, int width, int height);

  xcb_connection_t* c_ = nullptr;
  uint32_t root_ = 0;
  uint32_t window_ = 0;
  uint32_t gc_ = 0;
  uint8_t depth_ = 0;
  uint8_t rootDepth_ = 0;
  bool swapBytes_ = false;
  QSize size_;
  QPoint position_;
  QSize screenSize_;
  // The shared segment, attached on both sides.
  bool shmUsable_ = false;
  std::unique_ptr<X11ShmImage> shm_;
  // Events that arrived while a put was waited for: Drain sees them first.
  std::deque<XcbEvent> held_;
};

}  // namespace tessal
