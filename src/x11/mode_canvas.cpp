/*
 * Draws finished 32-bit frames into an existing X window or the root window, and reads images back
 * from the server. Open makes the connection, checks the window and prepares the graphics context;
 * a canvas it returns is then driven by Put for each frame and Drain for events, with Fd there to
 * wait on. Put goes through a shared memory segment where possible and through ordinary image
 * requests otherwise. Both halves share size_, which Drain renews after a resize, and held_, which
 * carries events met while Put was waiting.
 */
#include "x11/mode_canvas.h"

#include "x11/monitors.h"
#include "core/wave/monitor_layout.h"

#include <xcb/xcb.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tessal {

namespace {

std::string Hex(uint32_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", id);
  return text;
}

// Reverses the four bytes of a pixel: 0x11223344 becomes 0x44332211. Applying it twice restores
// the value, so the same function serves reading and writing.
uint32_t Swap(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24);
}

}  // namespace

X11Canvas::~X11Canvas() {
  if (c_) {
    // The shared image was made on this connection, so it is released while the connection is
    // still open. This destructor also runs for each failed Open, where shm_ and gc_ may not be
    // set yet.
    shm_.reset();
    if (gc_) xcb_free_gc(c_, gc_);
    xcb_disconnect(c_);
  }
}

std::unique_ptr<X11Canvas> X11Canvas::Open(uint32_t window, std::string& error,
                                           bool sharedMemory) {
  std::unique_ptr<X11Canvas> canvas(new X11Canvas);
  int screenNumber = 0;
  canvas->c_ = xcb_connect(nullptr, &screenNumber);
  xcb_connection_t* c = canvas->c_;
  if (xcb_connection_has_error(c)) {
    const char* display = std::getenv("DISPLAY");
    error = std::string("cannot open the X display \"") + (display ? display : "") + "\"";
    return nullptr;
  }
  const xcb_setup_t* setup = xcb_get_setup(c);
  auto it = xcb_setup_roots_iterator(setup);
  // Steps to the screen that the display name selected; `rem` reaches 0 when the display has fewer
  // screens than that.
  for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
  if (!it.rem) {
    error = "the X display has no screen " + std::to_string(screenNumber);
    return nullptr;
  }
  canvas->root_ = it.data->root;
  canvas->rootDepth_ = it.data->root_depth;
  canvas->screenSize_ = QSize(it.data->width_in_pixels, it.data->height_in_pixels);
  canvas->window_ = window ? window : canvas->root_;
  const bool hostLittle = std::endian::native == std::endian::little;
  // Pixels need swapping only when the server's byte order differs from this machine's: a
  // little-endian host with an LSB-first server gives false.
  canvas->swapBytes_ = (setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != hostLittle;

  // Our own event mask on someone else's window: structure changes only, never input.
  const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  // The checked request waits for the server's verdict, so it also proves that the window exists
  // before anything is drawn.
  if (XcbError(xcb_request_check(
          c, xcb_change_window_attributes_checked(c, canvas->window_, XCB_CW_EVENT_MASK, &mask)))) {
    error = "there is no window " + Hex(canvas->window_) + " on the display";
    return nullptr;
  }
  if (!canvas->Refresh(error)) return nullptr;
  if (canvas->window_ == canvas->root_) SelectMonitorChanges(c, canvas->root_);

  // Frames are 32-bit pixels; the window's depth must be stored that way.
  bool thirtyTwoBits = false;
  // Depth and storage size are separate: a server may store depth 24 in 24 bits per pixel, and the
  // row arithmetic here, four bytes a pixel, would then be wrong.
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
    if (f.data->depth == canvas->depth_ && f.data->bits_per_pixel == 32) thirtyTwoBits = true;
  if (canvas->depth_ < 24 || !thirtyTwoBits) {
    error = "window " + Hex(canvas->window_) + " has " + std::to_string(canvas->depth_) +
            "-bit colour; tessal-mode draws on 24- and 32-bit windows only";
    return nullptr;
  }

  canvas->gc_ = xcb_generate_id(c);
  // Graphics exposures are on by default in X; off, this context adds no such events to the queue
  // that Drain empties.
  const uint32_t noExposures = 0;
  xcb_create_gc(c, canvas->gc_, canvas->window_, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
  canvas->shmUsable_ = sharedMemory && X11ShmImage::Supported(c);
  if (canvas->shmUsable_) canvas->shm_ = std::make_unique<X11ShmImage>(c);
  xcb_flush(c);
  return canvas;
}

// Takes depth, size and position from the server. Open needs it before the depth check, and Drain
// calls it after a resize so that the next Put clips to the new size.
bool X11Canvas::Refresh(std::string& error) {
  XcbReply<xcb_get_geometry_reply_t> g(
      xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window_), nullptr));
  if (!g) {
    error = "there is no window " + Hex(window_) + " on the display";
    return false;
  }
  depth_ = g->depth;
  size_ = QSize(g->width, g->height);
  XcbReply<xcb_translate_coordinates_reply_t> t(xcb_translate_coordinates_reply(
      c_, xcb_translate_coordinates(c_, window_, root_, 0, 0), nullptr));
  position_ = t ? QPoint(t->dst_x, t->dst_y) : QPoint();
  // Keeps GrabScreen in step when the root itself is resized; for another window, screenSize_
  // stays as Open found it.
  if (window_ == root_) screenSize_ = size_;
  return true;
}

int X11Canvas::Fd() const { return xcb_get_file_descriptor(c_); }

std::optional<QImage> X11Canvas::GetImage(uint32_t drawable, int width, int height,
                                          uint8_t depth) {
  if (width <= 0 || height <= 0) return std::nullopt;
  XcbReply<xcb_get_image_reply_t> r(xcb_get_image_reply(
      c_,
      xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, 0, 0, static_cast<uint16_t>(width),
                    static_cast<uint16_t>(height), ~0u),
      nullptr));
  if (!r || r->depth != depth) return std::nullopt;
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  // Guards the copy below: 640 by 480 needs 1,228,800 bytes, while a drawable stored at 16 bits
  // per pixel delivers only 614,400 and is turned down.
  if (static_cast<size_t>(xcb_get_image_data_length(r.get())) < rowBytes * height)
    return std::nullopt;
  const uint8_t* data = xcb_get_image_data(r.get());
  QImage image(width, height, QImage::Format_RGB32);
  if (image.isNull()) return std::nullopt;
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
    // The swap comes before the top byte is set, so that 0xff lands in the host's top byte:
    // 0x33221100 becomes 0x00112233, then 0xff112233.
    std::memcpy(row, data + rowBytes * y, rowBytes);
    // RGB32 keeps 0xff in the top byte; the server leaves it undefined at depth 24.
    for (int x = 0; x < width; ++x) row[x] = (swapBytes_ ? Swap(row[x]) : row[x]) | 0xff000000u;
  }
  return image;
}

std::optional<QImage> X11Canvas::Screenshot() {
  // The 1 asks only for an atom that already exists, and 23 is the length of the name. If no
  // client has ever used the name, there is no screenshot to find.
  XcbReply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
      c_, xcb_intern_atom(c_, 1, 23, "_SCREENSAVER_SCREENSHOT"), nullptr));
  if (!atom || atom->atom == XCB_ATOM_NONE) return std::nullopt;
  XcbReply<xcb_get_property_reply_t> p(xcb_get_property_reply(
      c_, xcb_get_property(c_, 0, window_, atom->atom, XCB_ATOM_PIXMAP, 0, 1), nullptr));
  if (!p || p->type != XCB_ATOM_PIXMAP || p->format != 32 || xcb_get_property_value_length(p.get()) < 4)
    return std::nullopt;
  uint32_t pixmap = 0;
  std::memcpy(&pixmap, xcb_get_property_value(p.get()), 4);
  // The property may name a pixmap that has since been freed, in which case no geometry comes
  // back. Otherwise the pixmap's own size and depth are used, which need not match the window's.
  XcbReply<xcb_get_geometry_reply_t> g(
      xcb_get_geometry_reply(c_, xcb_get_geometry(c_, pixmap), nullptr));
  if (!g) return std::nullopt;
  return GetImage(pixmap, g->width, g->height, g->depth);
}

std::optional<QImage> X11Canvas::GrabScreen() {
  return GetImage(root_, screenSize_.width(), screenSize_.height(), rootDepth_);
}

std::vector<PixelRect> X11Canvas::Monitors() {
  std::vector<Monitor> monitors;
  // Monitors are asked for only when drawing on the root; for another window, CoverLayout gets an
  // empty list and the window's size.
  if (window_ == root_)
    for (const X11Monitor& m : QueryMonitors(c_, root_))
      monitors.push_back({PixelRect{m.x, m.y, m.width, m.height}, m.primary});
  return CoverLayout(monitors, size_.width(), size_.height());
}

bool X11Canvas::Put(const QImage& frame) {
  if (xcb_connection_has_error(c_)) return false;
  // The frame is clipped, not scaled: 1920 by 1080 on a window of 1280 by 1200 shows 1280 by 1080.
  // An empty result counts as success, since the connection is still good.
  const int width = std::min(frame.width(), size_.width());
  const int height = std::min(frame.height(), size_.height());
  if (width <= 0 || height <= 0) return true;
  // One round trip per frame either way: the server has taken the frame (and is done
  // with the shared segment) before the next is made, so a slow server slows us down
  // instead of piling frames up.
  if (shmUsable_ && PutShared(frame, width, height)) {
    // Events handed over during the wait are kept in held_, or Drain would miss a resize or the
    // end of the window.
    if (!shm_->Wait([this](XcbEvent ev) { held_.push_back(std::move(ev)); }) &&
        !xcb_connection_has_error(c_)) {
      // Refused (the window changed under it): this frame goes the plain way.
      PutRequests(frame, width, height);
      XcbSync(c_);
    }
  } else {
    PutRequests(frame, width, height);
    XcbSync(c_);
  }
  return !xcb_connection_has_error(c_);
}

// Lends the shared segment to the caller to compose a frame in, which saves PutShared a copy. It
// returns null when the server needs swapped pixels, since those are converted during that copy;
// the caller must then use memory of its own.
uint32_t* X11Canvas::FrameMemory(QSize size) {
  if (!shmUsable_ || swapBytes_ || size.isEmpty()) return nullptr;
  const size_t bytes = static_cast<size_t>(size.width()) * static_cast<size_t>(size.height()) * 4;
  if (!shm_->Allocate(bytes)) {
    shmUsable_ = false;
    return nullptr;
  }
  return static_cast<uint32_t*>(shm_->Memory());
}

bool X11Canvas::PutShared(const QImage& frame, int width, int height) {
  // A frame composed in the segment goes as it is (the window may have shrunk under it:
  // only its top left part is shown).
  if (shm_->Memory() && frame.constBits() == static_cast<const uchar*>(shm_->Memory()) &&
      frame.bytesPerLine() == frame.width() * 4)
    return shm_->Put(window_, gc_, depth_, frame.width(), frame.height(), 0, 0, width, height,
                     0, 0);
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  // Failure turns shared memory off for the rest of the canvas's life; Put then sends this same
  // frame through PutRequests.
  if (!shm_->Allocate(rowBytes * static_cast<size_t>(height))) {
    shmUsable_ = false;
    return false;
  }
  const PixelView out = shm_->View(width, height);
  // Only the visible part is copied, row by row, since the frame's rows may be longer than the
  // clipped width. The stride counts pixels, not bytes.
  for (int y = 0; y < height; ++y) {
    const auto* src = reinterpret_cast<const uint32_t*>(frame.constScanLine(y));
    uint32_t* dst = out.pixels + out.stride * y;
    if (swapBytes_) {
      for (int x = 0; x < width; ++x) dst[x] = Swap(src[x]);
    } else {
      std::memcpy(dst, src, rowBytes);
    }
  }
  return shm_->Put(window_, gc_, depth_, width, height, 0, 0, width, height, 0, 0);
}

void X11Canvas::PutRequests(const QImage& frame, int width, int height) {
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  // The request limit is counted in 4-byte units; the PutImage header takes 24 bytes.
  const size_t limit = static_cast<size_t>(xcb_get_maximum_request_length(c_)) * 4 - 32;
  // Whole rows per request: with a limit of 262,108 bytes and rows of 7,680 (1920 pixels), a band
  // is 34 rows. The minimum of 1 keeps the loop below moving.
  const int band = static_cast<int>(std::max<size_t>(1, limit / rowBytes));
  std::vector<uint32_t> scratch;
  for (int y = 0; y < height; y += band) {
    const int rows = std::min(band, height - y);
    const uint8_t* data = nullptr;
    // Rows that lie back to back at exactly the sent width can go straight from the frame. Clipped
    // or padded rows, and swapped pixels, are first packed into `scratch`.
    if (!swapBytes_ && static_cast<size_t>(frame.bytesPerLine()) == rowBytes) {
      data = frame.constScanLine(y);
    } else {
      scratch.resize(static_cast<size_t>(width) * rows);
      for (int r = 0; r < rows; ++r) {
        const auto* src = reinterpret_cast<const uint32_t*>(frame.constScanLine(y + r));
        for (int x = 0; x < width; ++x)
          scratch[static_cast<size_t>(r) * width + x] = swapBytes_ ? Swap(src[x]) : src[x];
      }
      data = reinterpret_cast<const uint8_t*>(scratch.data());
    }
    xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, static_cast<uint16_t>(width),
                  static_cast<uint16_t>(rows), 0, static_cast<int16_t>(y), 0, depth_,
                  static_cast<uint32_t>(rowBytes * rows), data);
  }
}

CanvasEvents X11Canvas::Drain() {
  CanvasEvents events;
  while (true) {
    XcbEvent event;
    // Held events were received before those still in xcb's queue, so they come first and the
    // order of arrival is kept.
    if (!held_.empty()) {
      event = std::move(held_.front());
      held_.pop_front();
    } else {
      event.reset(xcb_poll_for_event(c_));
    }
    if (!event) break;
    const xcb_generic_event_t* ev = event.get();
    const uint8_t type = ev->response_type & 0x7f;
    if (window_ == root_ && IsMonitorChange(c_, root_, ev)) events.monitorsChanged = true;
    // Type 0 is an error, not an event: failures of unchecked requests, such as the image requests
    // in PutRequests, arrive through this queue.
    if (type == 0) {
      const auto* e = reinterpret_cast<const xcb_generic_error_t*>(ev);
      // A window or drawable error about our window: it has gone under us.
      if ((e->error_code == XCB_WINDOW || e->error_code == XCB_DRAWABLE) &&
          e->resource_id == window_)
        events.gone = true;
    } else if (type == XCB_DESTROY_NOTIFY) {
      if (reinterpret_cast<const xcb_destroy_notify_event_t*>(ev)->window == window_)
        events.gone = true;
    } else if (type == XCB_CONFIGURE_NOTIFY) {
      const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(ev);
      if (e->window == window_) {
        const QSize size(e->width, e->height);
        if (size != size_) events.resized = size;
      }
    }
  }
  if (xcb_connection_has_error(c_)) events.gone = true;
  // However many size events were read, the server is asked once for the present state, and that
  // size is reported instead of the one in the last event. A window that vanished in between fails
  // here and counts as gone.
  if (events.resized && !events.gone) {
    std::string ignored;
    if (!Refresh(ignored)) events.gone = true;
    events.resized = size_;
  }
  return events;
}

}  // namespace tessal
