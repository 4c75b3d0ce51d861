#pragma once
// Frames through MIT-SHM: 32-bit pixels in a memory segment that both we and the X server
// have attached, put on a window with one request instead of megabytes of PutImage data.
// The server reads the memory some time after the request has gone out, so a frame must
// not be written into it until the server reports the put complete.

#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>

#include "core/pixels/block_copy.h"
#include "x11/xcb_reply.h"

namespace tessal {

class X11ShmImage {
 public:
  // `c` must outlive the image.
  explicit X11ShmImage(xcb_connection_t* c);
  ~X11ShmImage();
  X11ShmImage(const X11ShmImage&) = delete;
  X11ShmImage& operator=(const X11ShmImage&) = delete;

  // The server answers the MIT-SHM version query.
  static bool Supported(xcb_connection_t* c);

  // Makes the segment `bytes` long (one of that length is kept as it is); the memory of
  // an earlier segment is given up. False, leaving no segment, where none can be made or
  // the server cannot attach it (a display on another machine).
  bool Allocate(size_t bytes);
  void Release();
  void* Memory() const { return addr_; }
  size_t Bytes() const { return bytes_; }
  // The segment as width x height pixels in rows of `width`; empty when that does not fit.
  PixelView View(int32_t width, int32_t height) const;

  // Puts the w x h rectangle whose top left is (sx, sy) of the segment, seen as an image
  // of imageWidth x imageHeight pixels, on `drawable` at (dx, dy). False, sending nothing,
  // while an earlier put is still busy, when the rectangle lies outside the image or the
  // image outside the segment, or when the connection has broken.
  bool Put(uint32_t drawable, uint32_t gc, uint8_t depth, int32_t imageWidth,
           int32_t imageHeight, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx,
           int32_t dy);
  // A put has gone out and the server has not yet said it is done with the memory.
  bool Busy() const { return busy_; }
  // Waits until the server is done with the last put. Events that are not about it are
  // handed to `other` (which then owns them), or freed when it is empty. False when the
  // server refused the put or the connection broke; the memory is free again either way.
  bool Wait(const std::function<void(XcbEvent)>& other = {});
  // Whether `event` (taken from the connection elsewhere) is the completion or the error of
  // our put; then the put is over. The event stays the caller's.
  bool Consume(const xcb_generic_event_t* event);

 private:
  xcb_connection_t* c_;
  uint8_t completionType_ = 0;
  uint32_t seg_ = 0;
  void* addr_ = nullptr;
  size_t bytes_ = 0;
  bool busy_ = false;
  bool failed_ = false;
  uint32_t putSequence_ = 0;
};

// A private connection that puts frames on windows made on another connection (the
// toolkit's): its own connection keeps the completion events out of the toolkit's queue.
class X11ShmPresenter : public std::enable_shared_from_this<X11ShmPresenter> {
 public:
  // Null when there is no display, the server has no MIT-SHM, or its byte order is not
  // ours (then the pixels would need swapping: the plain way is as good).
  static std::shared_ptr<X11ShmPresenter> Open();
  ~X11ShmPresenter();
  X11ShmPresenter(const X11ShmPresenter&) = delete;
  X11ShmPresenter& operator=(const X11ShmPresenter&) = delete;

  // A new segment for width x height pixels (rows of `width`); it keeps the connection
  // alive. Null when none can be made.
  std::shared_ptr<X11ShmImage> NewImage(int32_t width, int32_t height);

  // Puts the w x h rectangle at (sx, sy) of `image` (imageWidth x imageHeight pixels) at
  // (dx, dy) in `window` and waits until the server is done with the memory. False when
  // the window cannot take the pixels as they are (not 24-bit true colour in 32-bit
  // pixels, or gone) or the put failed: the caller then shows the frame another way.
  bool Present(X11ShmImage& image, int32_t imageWidth, int32_t imageHeight, uint32_t window,
               int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy);

 private:
  X11ShmPresenter() = default;
  bool UseWindow(uint32_t window);

  xcb_connection_t* c_ = nullptr;
  uint32_t window_ = 0;
  uint32_t gc_ = 0;
  uint8_t depth_ = 0;
  bool windowUsable_ = false;
};

}  // namespace tessal
