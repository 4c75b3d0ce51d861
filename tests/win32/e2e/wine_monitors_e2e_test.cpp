// Tessal.scr under Wine on two monitors, with and without a window manager. Wine takes
// its monitors from the X server's RandR outputs, not from the monitors `xrandr
// --setmonitor` adds on Xvfb (it sees one there), so these tests run on Xorg with the
// dummy driver lighting two of its outputs.

#include <gtest/gtest.h>

#include <QtCore/QFileInfo>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/dummy_xorg.h"
#include "support/e2e.h"
#include "support/monitor_survey.h"
#include "support/ring_survey.h"

namespace tessal::e2e {
namespace {

struct Layout {
  const char* what;  // the test's name
  std::vector<QRect> monitors;
  size_t primary;  // Windows puts this one's top left at (0, 0)
  QStringList windowManager;  // its command, run on the display; none when empty
};
void PrintTo(const Layout& l, std::ostream* os) { *os << l.what; }

QRect Bounds(const std::vector<QRect>& monitors) {
  QRect r;
  for (const QRect& m : monitors) r |= m;
  return r;
}

// The prefix's Wine processes end and start again on this display: a wineserver left
// from a test on another display would keep that display's monitors.
class WineOnThisDisplay {
 public:
  WineOnThisDisplay() { End(); }
  ~WineOnThisDisplay() { End(); }
  WineOnThisDisplay(const WineOnThisDisplay&) = delete;
  WineOnThisDisplay& operator=(const WineOnThisDisplay&) = delete;

 private:
  static void End() {
    e2e::Run("wineserver", {"-k"});
    e2e::Run("wineserver", {"-w"});
  }
};

class WineMonitors : public testing::TestWithParam<Layout> {
 protected:
  void SetUp() override {
    scr_ = qEnvironmentVariable("TESSAL_SCR_64");
    ASSERT_TRUE(QFileInfo(scr_).isFile()) << "TESSAL_SCR_64 names no file: " << scr_.toStdString();
    server_ = std::make_unique<DummyXorg>();
    if (!server_->Ok()) GTEST_SKIP() << "Xorg with the dummy driver could not start (root only)";
    ASSERT_TRUE(server_->SetOutputs(GetParam().monitors, GetParam().primary));
    if (const QStringList& wm = GetParam().windowManager; !wm.isEmpty()) {
      wm_ = std::make_unique<Child>(wm.first(), wm.mid(1));
      ASSERT_TRUE(WaitForWindowManager(20000)) << "no window manager: " << wm_->StdErr().toStdString();
    }
    wine_ = std::make_unique<WineOnThisDisplay>();
  }
  // Wine first, while the display is there; then the display, so that the window manager
  // ends by itself, and what it started with it (xfwm4's session bus).
  void TearDown() override {
    wine_.reset();
    server_.reset();
    if (wm_) wm_->WaitForExit(5000);
  }

  std::unique_ptr<DummyXorg> server_;
  std::unique_ptr<Child> wm_;
  std::unique_ptr<WineOnThisDisplay> wine_;
  QString scr_;
};

class WineSaverOnMonitors : public WineMonitors {};
class WineDialogOnMonitors : public WineMonitors {};

// One water per monitor: each monitor moves in rings round its own middle and shows no
// pixel of another; the window covers the whole screen, what lies outside every monitor
// stays the photograph; a key ends it.
TEST_P(WineSaverOnMonitors, EachMonitorItsOwnRings) {
  const std::vector<QRect>& monitors = GetParam().monitors;
  const QImage root = GrabRoot();
  ASSERT_EQ(root.rect(), Bounds(monitors));
  const QImage desk = CoordinateImage(root.width(), root.height());
  SetRootPicture(desk);

  Child saver("wine", {scr_, "/s"});
  const unsigned long id = WaitForWindow("Tessal_Main", 30000);
  ASSERT_NE(id, 0u) << saver.StdErr().toStdString();
  EXPECT_EQ(WindowGeometry(id), root.rect());
  const QImage shot = MovingShot(monitors);
  for (const QRect& m : monitors) {
    const Sources s = SourcesOn(shot, m);
    EXPECT_EQ(s.foreign, 0) << "pixels from another monitor on " << m.x() << "," << m.y();
    EXPECT_GT(s.moved, m.width() * m.height() / 50) << "no rings on " << m.x() << "," << m.y();
    ExpectRings(m);
  }
  int outside = 0, changed = 0;
  for (int y = 0; y < root.height(); ++y)
    for (int x = 0; x < root.width(); ++x) {
      bool off = true;
      for (const QRect& m : monitors) off = off && !m.contains(x, y);
      outside += off;
      changed += off && (shot.pixel(x, y) & 0xFFFFFF) != (desk.pixel(x, y) & 0xFFFFFF);
    }
  EXPECT_EQ(changed, 0) << "of " << outside << " pixels outside every monitor";

  Xdo({"key", "space"});
  EXPECT_TRUE(saver.WaitForExit(10000));
  EXPECT_EQ(saver.ExitCode(), 0);
}

// The settings dialog comes up where the Linux build puts it: on the primary monitor,
// centred across with a third of the free height above. Without a window manager the
// Linux window's corner is where Windows' frame has its corner, and Wine shows the
// client area alone, inside that frame.
TEST_P(WineDialogOnMonitors, OnThePrimaryMonitorAsOnLinux) {
  const QRect primary = GetParam().monitors[GetParam().primary];
  TessalCopy copy;
  QRect onLinux;
  {
    Child dialog(copy.Exe(), {"/c"});
    const unsigned long id = WaitForWindowOf(dialog.Pid(), "Tessalの設定", 20000);
    ASSERT_NE(id, 0u) << dialog.StdErr().toStdString();
    onLinux = WindowGeometry(id);
  }
  ASSERT_TRUE(WaitForWindowGone("Tessalの設定", 10000));
  Child dialog("wine", {scr_, "/c"});
  const unsigned long id = WaitForWindow("Tessalの設定", 30000);
  ASSERT_NE(id, 0u) << dialog.StdErr().toStdString();
  const QRect underWine = WindowGeometry(id);
  SCOPED_TRACE(testing::Message() << "Linux " << onLinux.x() << "," << onLinux.y() << ", Wine "
                                  << underWine.x() << "," << underWine.y());
  EXPECT_TRUE(primary.contains(onLinux));
  EXPECT_EQ(underWine.size(), onLinux.size());
  // The Windows frame is 8 pixels across and 27 down, its border alike on both sides.
  const QPoint inside = underWine.topLeft() - onLinux.topLeft();
  EXPECT_EQ(inside.x(), 4);
  EXPECT_GE(inside.y(), 0);
  EXPECT_LE(inside.y(), 27);
}

const Layout kSideBySide{"SideBySide", {{0, 0, 1280, 1024}, {1280, 0, 1280, 1024}}, 0, {}};
// Windows' (0, 0) is the right one's corner: the left one lies at x < 0.
const Layout kPrimaryOnTheRight{"PrimaryOnTheRightUnequal", {{0, 56, 1280, 1024}, {1280, 0, 1920, 1080}}, 1, {}};
// Under a window manager Wine asks for the window full-screen over both monitors
// (_NET_WM_FULLSCREEN_MONITORS); xfwm4 does that.
const QStringList kXfwm4 = {"dbus-run-session", "--", "xfwm4", "--compositor=off", "--sm-client-disable"};
const Layout kUnderXfwm4{"PrimaryOnTheRightUnderXfwm4", kPrimaryOnTheRight.monitors, 1, kXfwm4};
// openbox gives a full-screen window one monitor only (it has no
// _NET_WM_FULLSCREEN_MONITORS), and the keyboard to no window that skips the taskbar
// but a dialog.
const Layout kOneUnderOpenbox{"OneUnderOpenbox", {{0, 0, 1280, 1024}}, 0, {"openbox"}};

std::string LayoutName(const testing::TestParamInfo<Layout>& i) { return i.param.what; }

INSTANTIATE_TEST_SUITE_P(Layouts, WineSaverOnMonitors,
                         testing::Values(kSideBySide, kPrimaryOnTheRight, kUnderXfwm4, kOneUnderOpenbox),
                         LayoutName);
// Without a window manager, where the place asked for is the place shown.
INSTANTIATE_TEST_SUITE_P(Layouts, WineDialogOnMonitors, testing::Values(kSideBySide, kPrimaryOnTheRight),
                         LayoutName);

}  // namespace
}  // namespace tessal::e2e
