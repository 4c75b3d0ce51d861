/*
 * Acts as a separate X client for the tests, on a connection of its own: it makes windows, sets
 * properties, reads pixels back and grabs the keyboard. Requests are buffered, so a method either
 * flushes, which only sends them, or calls Sync where the server must have carried them out before
 * the test goes on. Methods that need an answer wait for the reply and turn a missing one into an
 * empty or special value.
 */
#include "support/xcb_client.h"

#include <chrono>
#include <cstring>

#include "support/e2e.h"
#include "x11/xcb_reply.h"

namespace tessal::e2e {

XClient::XClient() : c_(xcb_connect(nullptr, nullptr)) {
  // Without a display the tests skip before they use the client.
  if (!xcb_connection_has_error(c_)) screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
}

// xcb_connect returns an object even when it fails, and that one has to be disconnected too.
// Closing the connection also makes the server free the windows and pixmaps still left.
XClient::~XClient() { xcb_disconnect(c_); }

// A parent of 0 means the root window. The window is not mapped here, and the flush does not wait,
// so a refused request shows up only later, as an error in the event queue.
xcb_window_t XClient::CreateWindow(xcb_window_t parent, int x, int y, int w, int h) {
  const xcb_window_t id = xcb_generate_id(c_);
  xcb_create_window(c_, XCB_COPY_FROM_PARENT, id, parent ? parent : screen_->root,
                    static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint16_t>(w),
                    static_cast<uint16_t>(h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen_->root_visual, 0, nullptr);
  xcb_flush(c_);
  return id;
}

xcb_window_t XClient::MakeHost(int x, int y, int w, int h, bool seeThrough) {
  const xcb_window_t id = xcb_generate_id(c_);
  // X reads the values in the order of their mask bits. Back pixmap and back pixel both come
  // before override redirect, so one array serves either case. With no back pixmap the server
  // paints no background, and what was on the screen stays visible.
  const uint32_t values[] = {seeThrough ? uint32_t{XCB_BACK_PIXMAP_NONE} : kHostBackground, 1};
  xcb_create_window(c_, XCB_COPY_FROM_PARENT, id, screen_->root, static_cast<int16_t>(x),
                    static_cast<int16_t>(y), static_cast<uint16_t>(w), static_cast<uint16_t>(h),
                    0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
                    (seeThrough ? XCB_CW_BACK_PIXMAP : XCB_CW_BACK_PIXEL) | XCB_CW_OVERRIDE_REDIRECT,
                    values);
  Map(id);
  return id;
}

xcb_window_t XClient::MakeInputOnly(int x, int y, int w, int h) {
  const xcb_window_t id = xcb_generate_id(c_);
  const uint32_t overrideRedirect = 1;
  // An input-only window must have depth 0 and border width 0, or the server refuses it.
  xcb_create_window(c_, 0, id, screen_->root, static_cast<int16_t>(x), static_cast<int16_t>(y),
                    static_cast<uint16_t>(w), static_cast<uint16_t>(h), 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, screen_->root_visual, XCB_CW_OVERRIDE_REDIRECT,
                    &overrideRedirect);
  Map(id);
  return id;
}

void XClient::Map(xcb_window_t w) {
  xcb_map_window(c_, w);
  Sync();
}

void XClient::Resize(xcb_window_t w, int width, int height) {
  const uint32_t values[] = {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
  xcb_configure_window(c_, w, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
  Sync();
}

void XClient::Destroy(xcb_window_t w) {
  xcb_destroy_window(c_, w);
  Sync();
}

void XClient::SetName(xcb_window_t w, const std::string& utf8NetName) {
  xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, Atom("_NET_WM_NAME"), Atom("UTF8_STRING"), 8,
                      static_cast<uint32_t>(utf8NetName.size()), utf8NetName.data());
  xcb_flush(c_);
}

void XClient::SetWmName(xcb_window_t w, const std::string& latin1) {
  xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      static_cast<uint32_t>(latin1.size()), latin1.data());
  xcb_flush(c_);
}

// The property holds only the pixmap's id, so the pixmap is not freed here; the caller gets the id
// and decides when it goes.
uint32_t XClient::SetScreenshot(xcb_window_t w, const QImage& picture) {
  const uint32_t pixmap = xcb_generate_id(c_);
  xcb_create_pixmap(c_, screen_->root_depth, pixmap, w, static_cast<uint16_t>(picture.width()),
                    static_cast<uint16_t>(picture.height()));
  const uint32_t gc = xcb_generate_id(c_);
  xcb_create_gc(c_, gc, pixmap, 0, nullptr);
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
  // One request per row stays within the server's request limit, which a whole picture could pass:
  // 1920x1080 takes about 8.3 MB, one row 7680 bytes.
  for (int y = 0; y < rgb.height(); ++y)
    xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, static_cast<uint16_t>(rgb.width()), 1,
                  0, static_cast<int16_t>(y), 0, screen_->root_depth,
                  static_cast<uint32_t>(rgb.width() * 4), rgb.constScanLine(y));
  xcb_free_gc(c_, gc);
  const xcb_atom_t atom = Atom("_SCREENSAVER_SCREENSHOT");
  xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, atom, XCB_ATOM_PIXMAP, 32, 1, &pixmap);
  Sync();
  return pixmap;
}

std::vector<uint32_t> XClient::Pixels(uint32_t drawable, int w, int h) {
  const XcbReply<xcb_get_image_reply_t> r(xcb_get_image_reply(
      c_,
      xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, 0, 0, static_cast<uint16_t>(w),
                    static_cast<uint16_t>(h), ~0u),
      nullptr));
  std::vector<uint32_t> out;
  // There is no reply when the server refuses, for example when the area reaches outside the
  // drawable. That and a reply with under 4 bytes a pixel give an empty vector, which Picture
  // turns into a null image.
  if (!r || xcb_get_image_data_length(r.get()) < w * h * 4) return out;
  out.resize(static_cast<size_t>(w) * h);
  std::memcpy(out.data(), xcb_get_image_data(r.get()), out.size() * 4);
  // At depth 24 the top byte carries no colour; clearing it lets callers compare with plain
  // 0xRRGGBB values.
  for (uint32_t& p : out) p &= 0xffffffu;
  return out;
}

QImage XClient::Picture(uint32_t drawable, int w, int h) {
  const std::vector<uint32_t> pixels = Pixels(drawable, w, h);
  if (pixels.empty()) return {};
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    std::memcpy(image.scanLine(y), pixels.data() + static_cast<ptrdiff_t>(y) * w,
                static_cast<size_t>(w) * 4);
  return image;
}

xcb_atom_t XClient::Atom(const char* name) {
  // The 0 has the server create an atom it does not know yet, so NONE comes back only when the
  // request fails.
  const XcbReply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
      c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
}

void XClient::SendDeleteWindow(xcb_window_t w) {
  xcb_client_message_event_t e{};
  e.response_type = XCB_CLIENT_MESSAGE;
  e.format = 32;
  e.window = w;
  e.type = Atom("WM_PROTOCOLS");
  e.data.data32[0] = Atom("WM_DELETE_WINDOW");
  e.data.data32[1] = XCB_CURRENT_TIME;
  // With an empty event mask the server delivers the event to the client that created the window.
  xcb_send_event(c_, 0, e.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
  Sync();  // done by the server before anything the caller does next
}

uint8_t XClient::GrabKeyboard() {
  const XcbReply<xcb_grab_keyboard_reply_t> r(xcb_grab_keyboard_reply(
      c_,
      xcb_grab_keyboard(c_, 0, screen_->root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                        XCB_GRAB_MODE_ASYNC),
      nullptr));
  // The protocol's own grab statuses run from 0 to 4, so 255 cannot be mistaken for one of them.
  return r ? r->status : 255;
}

uint8_t XClient::TryGrabKeyboard() {
  const uint8_t status = GrabKeyboard();
  if (status == XCB_GRAB_STATUS_SUCCESS) {
    // This is only a probe: the grab is given back at once, and the Sync has it released before
    // the caller goes on.
    xcb_ungrab_keyboard(c_, XCB_CURRENT_TIME);
    Sync();
  }
  return status;
}

// Unlike TryGrabKeyboard this keeps the grab, until UngrabKeyboard or the end of the connection.
bool XClient::HoldKeyboard() { return GrabKeyboard() == XCB_GRAB_STATUS_SUCCESS; }

void XClient::UngrabKeyboard() {
  xcb_ungrab_keyboard(c_, XCB_CURRENT_TIME);
  Sync();
}

// Events of other types met on the way are dropped, so a test that waits for several must ask in
// the order they arrive. Those behind the match stay queued for the next call.
bool XClient::WaitForEvent(uint8_t type, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    // The mask strips the bit that marks events sent by another client: 161 (33 + 128) counts as
    // type 33.
    while (const XcbEvent e{xcb_poll_for_event(c_)})
      if ((e->response_type & 0x7F) == type) return true;
    SleepMs(10);
  }
  return false;
}

void XClient::Sync() { XcbSync(c_); }

}  // namespace tessal::e2e
