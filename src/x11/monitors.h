#pragma once
// The monitors of an X screen and word of their change. RandR 1.5 monitors first (what
// `xrandr --setmonitor` sets and desktops report), else the Xinerama screens, else the
// whole screen as one.

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace tessal {

struct X11Monitor {
  int32_t x = 0, y = 0, width = 0, height = 0;  // pixels, from the screen's top left
  bool primary = false;
};

enum class MonitorSource { RandR, Xinerama, Screen };

// The active monitors of the screen whose root is `root`, in the server's order; never
// empty on a working connection. `source` says where they came from.
std::vector<X11Monitor> QueryMonitors(xcb_connection_t* c, xcb_window_t root,
                                      MonitorSource* source = nullptr);

// Asks for the events that follow a change of the monitors on `root`: RandR's screen,
// output and CRTC changes, and the root's own ConfigureNotify (which is all a server
// sends when a monitor is set or deleted by hand).
void SelectMonitorChanges(xcb_connection_t* c, xcb_window_t root);
// Whether `event` (from a connection that selected them) says the monitors may have changed.
bool IsMonitorChange(xcb_connection_t* c, xcb_window_t root, const xcb_generic_event_t* event);

// A private connection that watches the default screen's monitors: its file descriptor
// becomes readable when an event arrives; Changed() then drains them.
class X11MonitorWatch {
 public:
  // Null when there is no display.
  static std::unique_ptr<X11MonitorWatch> Open();
  ~X11MonitorWatch();
  X11MonitorWatch(const X11MonitorWatch&) = delete;
  X11MonitorWatch& operator=(const X11MonitorWatch&) = delete;

  int Fd() const;
  // Reads every event that has arrived; true when one of them is a monitor change.
  bool Changed();
  std::vector<X11Monitor> Monitors() const { return QueryMonitors(c_, root_); }
  // The screen's size now.
  X11Monitor Screen() const;

 private:
  X11MonitorWatch() = default;
  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = 0;
};

}  // namespace tessal
