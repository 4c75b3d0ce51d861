#pragma once
// XClient: the tests' own plain X client on the test display, standing in for another
// program: windows (hosts, named windows, input-only ones), pictures of them, properties,
// grabs and events. One connection per object.

#include <QtGui/QImage>

#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tessal::e2e {

// Magenta: a colour the test pictures never have, so untouched window pixels show.
inline constexpr uint32_t kHostBackground = 0xff00ff;

class XClient {
 public:
  XClient();
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  // Connected when the display was reachable.
  bool Connected() const { return screen_ != nullptr; }
  xcb_connection_t* C() const { return c_; }
  xcb_screen_t* Screen() const { return screen_; }
  xcb_window_t Root() const { return screen_->root; }

  // An unmapped window without attributes (a child of `parent` when given).
  xcb_window_t CreateWindow(xcb_window_t parent = 0, int x = 10, int y = 10, int w = 200,
                            int h = 150);
  // A mapped override-redirect window. `seeThrough`: no background of its own, so until
  // something draws in it, it shows what lies beneath; otherwise it is kHostBackground.
  xcb_window_t MakeHost(int x, int y, int w, int h, bool seeThrough = false);
  // A mapped override-redirect input-only window.
  xcb_window_t MakeInputOnly(int x, int y, int w, int h);
  void Map(xcb_window_t w);
  void Resize(xcb_window_t w, int width, int height);
  void Destroy(xcb_window_t w);

  void SetName(xcb_window_t w, const std::string& utf8NetName);  // _NET_WM_NAME
  void SetWmName(xcb_window_t w, const std::string& latin1);     // WM_NAME
  // Leaves a screenshot pixmap on the window, as XScreenSaver 6 does; returns the pixmap.
  uint32_t SetScreenshot(xcb_window_t w, const QImage& picture);
  // What the drawable shows, rows of w, the top byte cleared; empty when it cannot be read.
  std::vector<uint32_t> Pixels(uint32_t drawable, int w, int h);
  // The same as an RGB32 picture (null when it cannot be read).
  QImage Picture(uint32_t drawable, int w, int h);

  xcb_atom_t Atom(const char* name);
  // WM_DELETE_WINDOW through WM_PROTOCOLS, as a window manager sends for the close box.
  void SendDeleteWindow(xcb_window_t w);
  // The grab status of a keyboard grab on the root; a grab that succeeded is let go.
  uint8_t TryGrabKeyboard();
  // Takes the keyboard and keeps it until UngrabKeyboard (false when refused).
  bool HoldKeyboard();
  void UngrabKeyboard();
  // Waits for an event of this type on the connection.
  bool WaitForEvent(uint8_t type, int ms);
  // A round trip, so everything sent before has been done by the server.
  void Sync();

 private:
  // One keyboard grab on the root window: the server's status, 255 without an answer.
  uint8_t GrabKeyboard();
  xcb_connection_t* c_;
  xcb_screen_t* screen_ = nullptr;
};

}  // namespace tessal::e2e
