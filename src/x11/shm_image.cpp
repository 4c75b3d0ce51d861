/*
 * Shares pixel memory with the X server and tracks when each side may touch it. X11ShmImage owns
 * one segment: Allocate creates and attaches it, Put sends a request and marks the memory busy,
 * and Consume or Wait clears that mark once the server reports completion or an error.
 * X11ShmPresenter adds a connection of its own and a graphics context for the window used last,
 * and makes every put synchronous. The caller writes pixels only between a finished put and the
 * next one.
 */
#include "x11/shm_image.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>

#include <bit>
#include <cstdlib>
#include <limits>

namespace tessal {

namespace {

// The request carries sizes in 16 unsigned bits and positions in 16 signed bits. Without these
// checks the casts in Put would wrap, turning a width of 65536 into 0.
bool Fits16(int32_t v) { return v >= 0 && v <= std::numeric_limits<uint16_t>::max(); }
bool FitsSigned16(int32_t v) {
  return v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max();
}

}  // namespace

// Where the extension is absent completionType_ stays 0, and Allocate then refuses to make a
// segment.
X11ShmImage::X11ShmImage(xcb_connection_t* c) : c_(c) {
  if (const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c_, &xcb_shm_id);
      ext && ext->present)
    completionType_ = static_cast<uint8_t>(ext->first_event + XCB_SHM_COMPLETION);
}

X11ShmImage::~X11ShmImage() { Release(); }

bool X11ShmImage::Supported(xcb_connection_t* c) {
  if (!c || xcb_connection_has_error(c)) return false;
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_shm_id);
  if (!ext || !ext->present) return false;
  XcbReply<xcb_shm_query_version_reply_t> v(
      xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr));
  return v != nullptr;
}

void X11ShmImage::Release() {
  // The detach request follows any put still in the server's hands, and the server keeps
  // its own mapping until then: letting go of ours now is safe.
  if (seg_ && !xcb_connection_has_error(c_)) {
    xcb_shm_detach(c_, seg_);
    xcb_flush(c_);
  }
  if (addr_) shmdt(addr_);
  seg_ = 0;
  addr_ = nullptr;
  bytes_ = 0;
  busy_ = false;
}

bool X11ShmImage::Allocate(size_t bytes) {
  if (addr_ && bytes == bytes_) return true;
  // The old segment goes first, so a failure further down leaves the image with no memory at all,
  // and pointers from Memory or View are dead either way.
  Release();
  if (bytes == 0 || !completionType_ || xcb_connection_has_error(c_)) return false;
  const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (id < 0) return false;
  void* addr = shmat(id, nullptr, 0);
  if (addr == reinterpret_cast<void*>(-1)) {
    shmctl(id, IPC_RMID, nullptr);
    return false;
  }
  const uint32_t seg = xcb_generate_id(c_);
  // The checked form waits for the server's answer, so a refusal is known here and the server has
  // attached by id before the id is marked for removal. The final 1 attaches it read-only on the
  // server's side, which only reads frames.
  const XcbError e(
      xcb_request_check(c_, xcb_shm_attach_checked(c_, seg, static_cast<uint32_t>(id), 1)));
  // Marked for removal at once: it goes when both sides have let go, even after a crash.
  shmctl(id, IPC_RMID, nullptr);
  if (e || xcb_connection_has_error(c_)) {  // a display on another machine cannot share it
    shmdt(addr);
    return false;
  }
  seg_ = seg;
  addr_ = addr;
  bytes_ = bytes;
  return true;
}

// Four bytes a pixel: 1920 x 1080 needs 8,294,400 bytes, and a smaller segment gives an empty
// view. A larger one is accepted.
PixelView X11ShmImage::View(int32_t width, int32_t height) const {
  if (!addr_ || width <= 0 || height <= 0 ||
      static_cast<size_t>(width) * static_cast<size_t>(height) * 4 > bytes_)
    return {};
  return {static_cast<uint32_t*>(addr_), width, height, width};
}

bool X11ShmImage::Put(uint32_t drawable, uint32_t gc, uint8_t depth, int32_t imageWidth,
                      int32_t imageHeight, int32_t sx, int32_t sy, int32_t w, int32_t h,
                      int32_t dx, int32_t dy) {
  if (busy_ || !addr_ || xcb_connection_has_error(c_)) return false;
  if (!Fits16(imageWidth) || !Fits16(imageHeight) || imageWidth == 0 || imageHeight == 0 ||
      static_cast<size_t>(imageWidth) * static_cast<size_t>(imageHeight) * 4 > bytes_)
    return false;
  // Subtracting the offset instead of adding it to the size keeps huge values from overflowing. In
  // an image 800 wide with sx = 700, a width of 100 fits and 101 is refused.
  if (sx < 0 || sy < 0 || w <= 0 || h <= 0 || w > imageWidth - sx || h > imageHeight - sy ||
      !FitsSigned16(dx) || !FitsSigned16(dy))
    return false;
  // Sent unchecked, so an error comes through the event queue, where Consume looks for it. The 1
  // before seg_ requests the completion event; without it Wait would never end after a successful
  // put.
  const xcb_void_cookie_t cookie = xcb_shm_put_image(
      c_, drawable, gc, static_cast<uint16_t>(imageWidth), static_cast<uint16_t>(imageHeight),
      static_cast<uint16_t>(sx), static_cast<uint16_t>(sy), static_cast<uint16_t>(w),
      static_cast<uint16_t>(h), static_cast<int16_t>(dx), static_cast<int16_t>(dy), depth,
      XCB_IMAGE_FORMAT_Z_PIXMAP, 1, seg_, 0);
  xcb_flush(c_);
  putSequence_ = cookie.sequence;
  busy_ = true;
  failed_ = false;
  return true;
}

bool X11ShmImage::Consume(const xcb_generic_event_t* event) {
  if (!busy_ || !event) return false;
  const uint8_t type = event->response_type & 0x7f;
  if (type == 0) {
    const auto* e = reinterpret_cast<const xcb_generic_error_t*>(event);
    // Type 0 is an error, possibly from some other request on this connection; the sequence number
    // kept by Put tells ours apart.
    if (e->full_sequence != putSequence_) return false;
    failed_ = true;
  } else if (type == completionType_) {
    const auto* done = reinterpret_cast<const xcb_shm_completion_event_t*>(event);
    // Release clears the busy mark without waiting, so the completion for a segment already given
    // up can arrive during a later put; its segment id shows it is not ours.
    if (done->shmseg != seg_) return false;
  } else {
    return false;
  }
  busy_ = false;
  return true;
}

// With no put outstanding this returns at once with the outcome of the last one, since failed_ is
// kept until the next Put. That also covers a put whose end was seen through Consume.
bool X11ShmImage::Wait(const std::function<void(XcbEvent)>& other) {
  // The server sends either the completion or an error for the put, so this ends unless
  // the server hangs; a broken connection ends it too.
  while (busy_) {
    XcbEvent ev(xcb_wait_for_event(c_));
    // A null event means the connection has broken, and no completion can follow.
    if (!ev) {
      busy_ = false;
      return false;
    }
    if (!Consume(ev.get()) && other) other(std::move(ev));
  }
  return !failed_ && !xcb_connection_has_error(c_);
}

std::shared_ptr<X11ShmPresenter> X11ShmPresenter::Open() {
  std::shared_ptr<X11ShmPresenter> p(new X11ShmPresenter);
  p->c_ = xcb_connect(nullptr, nullptr);
  // Returning here destroys the presenter, whose destructor closes the connection, failed or not.
  if (xcb_connection_has_error(p->c_) || !X11ShmImage::Supported(p->c_)) return nullptr;
  const bool hostLittle = std::endian::native == std::endian::little;
  if ((xcb_get_setup(p->c_)->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != hostLittle)
    return nullptr;
  return p;
}

X11ShmPresenter::~X11ShmPresenter() {
  if (!c_) return;
  if (gc_ && !xcb_connection_has_error(c_)) xcb_free_gc(c_, gc_);
  xcb_disconnect(c_);
}

std::shared_ptr<X11ShmImage> X11ShmPresenter::NewImage(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return nullptr;
  // The segment holds on to the connection it is attached through.
  struct Held {
    // The order of these members matters: the image is destroyed before the owner, so its detach
    // request still has an open connection.
    std::shared_ptr<X11ShmPresenter> owner;
    X11ShmImage image;
    explicit Held(std::shared_ptr<X11ShmPresenter> p) : owner(std::move(p)), image(owner->c_) {}
  };
  auto held = std::make_shared<Held>(shared_from_this());
  if (!held->image.Allocate(static_cast<size_t>(width) * static_cast<size_t>(height) * 4))
    return nullptr;
  // Points at the image but shares ownership of the whole Held, which keeps the presenter alive as
  // long as the image is in use.
  return std::shared_ptr<X11ShmImage>(held, &held->image);
}

// The verdict is remembered for one window, good or bad, so repeated frames cost no queries.
// Switching windows frees the old context and checks again.
bool X11ShmPresenter::UseWindow(uint32_t window) {
  if (window == window_) return windowUsable_;
  if (gc_) xcb_free_gc(c_, gc_);
  gc_ = 0;
  window_ = window;
  windowUsable_ = false;
  // Both requests go out before either reply is awaited, which costs one round trip instead of
  // two.
  const auto gCookie = xcb_get_geometry(c_, window);
  const auto aCookie = xcb_get_window_attributes(c_, window);
  XcbReply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c_, gCookie, nullptr));
  XcbReply<xcb_get_window_attributes_reply_t> a(
      xcb_get_window_attributes_reply(c_, aCookie, nullptr));
  if (!g || !a) return false;
  depth_ = g->depth;
  // RGB32 pixels go as they are only into 32-bit pixels of 8-bit red, green and blue.
  const xcb_setup_t* setup = xcb_get_setup(c_);
  // Depth does not settle the storage size: a server may pack depth 24 into 24 bits a pixel, and
  // such a window is refused.
  bool thirtyTwoBits = false;
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
    if (f.data->depth == depth_ && f.data->bits_per_pixel == 32) thirtyTwoBits = true;
  bool rgb = false;
  for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s))
    for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d))
      for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
        if (v.data->visual_id == a->visual)
          rgb = v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xff0000u &&
                v.data->green_mask == 0xff00u && v.data->blue_mask == 0xffu;
  if (depth_ < 24 || !thirtyTwoBits || !rgb) return false;
  gc_ = xcb_generate_id(c_);
  const uint32_t noExposures = 0;
  if (XcbError(xcb_request_check(
          c_, xcb_create_gc_checked(c_, gc_, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures)))) {
    // The id never became a context on the server, so it is cleared to keep it from being freed
    // later.
    gc_ = 0;
    return false;
  }
  windowUsable_ = true;
  return true;
}

bool X11ShmPresenter::Present(X11ShmImage& image, int32_t imageWidth, int32_t imageHeight,
                              uint32_t window, int32_t sx, int32_t sy, int32_t w, int32_t h,
                              int32_t dx, int32_t dy) {
  if (xcb_connection_has_error(c_) || !UseWindow(window)) return false;
  // Here nothing was sent, so the window's remembered state still stands; only a put that fails
  // after sending resets it.
  if (!image.Put(window, gc_, depth_, imageWidth, imageHeight, sx, sy, w, h, dx, dy))
    return false;
  if (image.Wait()) return true;
  // A refused put: the window has gone or changed; look at it afresh next time.
  window_ = 0;
  return false;
}

}  // namespace tessal
