#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include "support/e2e.h"
#include "support/own_display.h"
#include "x11/monitors.h"

namespace tessal {
namespace {

struct Connection {
  Connection() : c(xcb_connect(nullptr, nullptr)) {
    root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  }
  ~Connection() { xcb_disconnect(c); }
  xcb_connection_t* c;
  xcb_window_t root = 0;
};

bool Same(const X11Monitor& m, int x, int y, int w, int h, bool primary) {
  return m.x == x && m.y == y && m.width == w && m.height == h && m.primary == primary;
}

// The monitors set by hand, in the server's order with the primary marked; a change of them
// reaches the watch.
TEST(X11Monitors, RandRMonitorsAndWordOfTheirChange) {
  e2e::OwnDisplay display("2560x1024");
  ASSERT_TRUE(display.Ok());
  auto watch = X11MonitorWatch::Open();
  ASSERT_NE(watch, nullptr);
  EXPECT_FALSE(watch->Changed());
  ASSERT_TRUE(e2e::Xrandr({"--setmonitor", "A", "1280/339x1024/271+0+0", "screen"}));
  ASSERT_TRUE(e2e::Xrandr({"--setmonitor", "*B", "1280/339x1024/271+1280+0", "none"}));
  Connection x;
  MonitorSource source{};
  const auto monitors = QueryMonitors(x.c, x.root, &source);
  EXPECT_EQ(source, MonitorSource::RandR);
  ASSERT_EQ(monitors.size(), 2u);
  EXPECT_TRUE(Same(monitors[0], 1280, 0, 1280, 1024, true) || Same(monitors[1], 1280, 0, 1280, 1024, true));
  EXPECT_TRUE(Same(monitors[0], 0, 0, 1280, 1024, false) || Same(monitors[1], 0, 0, 1280, 1024, false));
  // The server tells of the change in its own time.
  bool changed = false;
  for (int i = 0; i < 50 && !changed; ++i) {
    changed = watch->Changed();
    if (!changed) e2e::SleepMs(20);
  }
  EXPECT_TRUE(changed);
  EXPECT_EQ(watch->Screen().width, 2560);
}

// A server without RandR (and without Xinerama): the whole screen is the one monitor.
TEST(X11Monitors, WithoutRandRTheWholeScreen) {
  e2e::OwnDisplay display("1600x900", {"-extension", "RANDR"});
  ASSERT_TRUE(display.Ok());
  Connection x;
  MonitorSource source{};
  const auto monitors = QueryMonitors(x.c, x.root, &source);
  EXPECT_EQ(source, MonitorSource::Screen);
  ASSERT_EQ(monitors.size(), 1u);
  EXPECT_TRUE(Same(monitors[0], 0, 0, 1600, 900, true));
}

}  // namespace
}  // namespace tessal
