#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/monitor_survey.h"
#include "support/own_display.h"
#include "support/ring_survey.h"

namespace tessal::e2e {
namespace {

struct Layout {
  const char* what;  // the test's name
  QString screen;
  std::vector<QRect> monitors;
  bool windowManager = false;  // openbox runs on the display
  QPoint endClick;             // where a button press ends it; a key when null
};

// xrandr's monitor argument: WIDTH/MMxHEIGHT/MM+X+Y at about 96 dots per inch.
QString MonitorGeometry(const QRect& r) {
  return QString("%1/%2x%3/%4+%5+%6")
      .arg(r.width())
      .arg(r.width() * 254 / 960)
      .arg(r.height())
      .arg(r.height() * 254 / 960)
      .arg(r.x())
      .arg(r.y());
}

bool SetMonitors(const std::vector<QRect>& monitors) {
  bool ok = true;
  for (size_t i = 0; i < monitors.size(); ++i)
    ok = Xrandr({"--setmonitor", QString("M%1").arg(i), MonitorGeometry(monitors[i]),
                 i == 0 ? "screen" : "none"}) && ok;
  return ok;
}

class MonitorsE2E : public testing::TestWithParam<Layout> {};

std::string LayoutName(const testing::TestParamInfo<Layout>& p) { return p.param.what; }

// Every monitor is covered and moves in rings round its own centre, no pixel comes from
// another monitor, the window covers the whole screen; a monitor removed and another
// added while it runs: it goes on and covers the new layout; one key ends it.
TEST_P(MonitorsE2E, EachMonitorItsOwnRingsAndTheLayoutFollowedWhileRunning) {
  const Layout& layout = GetParam();
  OwnDisplay display(layout.screen);
  ASSERT_TRUE(display.Ok()) << "no Xvfb";
  ASSERT_TRUE(SetMonitors(layout.monitors));
  std::unique_ptr<Child> wm;
  if (layout.windowManager) {
    wm = std::make_unique<Child>("openbox", QStringList{});
    ASSERT_TRUE(WaitForWindowManager(20000)) << "openbox did not start: " << wm->StdErr().toStdString();
  }
  const QImage root = GrabRoot();
  ASSERT_FALSE(root.isNull());
  const QImage desk = CoordinateImage(root.width(), root.height());
  SetRootPicture(desk);

  TessalCopy copy;
  Child saver(copy.Exe(), {"/s"});
  const unsigned long id = WaitForWindow("Tessal_Main", 15000);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(WindowGeometry(id), root.rect());

  const QImage shot = MovingShot(layout.monitors);
  for (const QRect& m : layout.monitors) {
    const Sources s = SourcesOn(shot, m);
    EXPECT_EQ(s.foreign, 0) << "pixels from another monitor on " << m.x() << "," << m.y();
    EXPECT_GT(s.moved, m.width() * m.height() / 50) << "no rings on " << m.x() << "," << m.y();
    ExpectRings(m);
  }

  // The last monitor goes, a smaller one comes where it was.
  const QRect gone = layout.monitors.back();
  const QRect added(gone.x() + gone.width() / 4, gone.y() + gone.height() / 4, gone.width() / 2,
                    gone.height() / 2);
  ASSERT_TRUE(Xrandr({"--delmonitor", QString("M%1").arg(layout.monitors.size() - 1)}));
  ASSERT_TRUE(Xrandr({"--setmonitor", "NEW", MonitorGeometry(added), "none"}));
  // The new monitor moves the built-in landscape: hardly any of it is the coded desktop.
  QImage after;
  int64_t coded = 0;
  WaitUntil([&] {
    after = GrabRoot();
    coded = 0;
    for (int y = added.top(); y <= added.bottom(); ++y)
      for (int x = added.left(); x <= added.right(); ++x)
        coded += (CodedPosition(after.pixel(x, y)) - QPoint(x, y)).manhattanLength() <= 60;
    return coded < added.width() * added.height() / 20;
  }, 15000);
  EXPECT_TRUE(saver.Running()) << saver.StdErr().toStdString();
  EXPECT_LT(coded, added.width() * added.height() / 20);
  // Between the new monitor and the old one's edge, outside every monitor: the photograph.
  for (const QPoint p : {gone.topLeft() + QPoint(2, 2), gone.bottomRight() - QPoint(2, 2)})
    EXPECT_EQ(after.pixel(p) & 0xFFFFFF, desk.pixel(p) & 0xFFFFFF) << p.x() << "," << p.y();
  // The others go on with their rings.
  for (size_t i = 0; i + 1 < layout.monitors.size(); ++i) ExpectRings(layout.monitors[i]);

  if (layout.endClick.isNull()) {
    Xdo({"key", "space"});
  } else {
    Xdo({"mousemove", QString::number(layout.endClick.x()), QString::number(layout.endClick.y())});
    Xdo({"click", "1"});
  }
  EXPECT_TRUE(saver.WaitForExit(5000));
  EXPECT_EQ(saver.ExitCode(), 0);
}

// Both halves of a wide screen set by hand with no output of their own: the server still
// lists its whole-screen monitor beside them. One water covers the whole screen, with its
// rings round the screen's centre; none is composed under it for the halves.
TEST(MonitorsInsideOthers, TheWholeScreenMonitorAloneGetsAWater) {
  OwnDisplay display("3840x1080");
  ASSERT_TRUE(display.Ok()) << "no Xvfb";
  const QRect whole(0, 0, 3840, 1080);
  ASSERT_TRUE(Xrandr({"--setmonitor", "LEFT", MonitorGeometry({0, 0, 1920, 1080}), "none"}));
  ASSERT_TRUE(Xrandr({"--setmonitor", "RIGHT", MonitorGeometry({1920, 0, 1920, 1080}), "none"}));
  const QString listed = QString::fromLatin1(e2e::Run("xrandr", {"--listmonitors"}));
  ASSERT_TRUE(listed.startsWith("Monitors: 3")) << listed.toStdString();
  SetRootPicture(CoordinateImage(whole.width(), whole.height()));

  TessalCopy copy;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  const QString stats = copy.Dir() + "/stats.txt";
  env.insert("TESSAL_FRAME_STATS", stats);
  Child saver(copy.Exe(), {"/s"}, env);
  ASSERT_NE(WaitForWindow("Tessal_Main", 15000), 0u);
  const QImage shot = MovingShot({whole});
  EXPECT_GT(SourcesOn(shot, whole).moved, whole.width() * whole.height() / 50);
  ExpectRings(whole);
  Xdo({"key", "space"});
  ASSERT_TRUE(saver.WaitForExit(10000));
  QFile f(stats);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().contains("\nmonitors 1\n"));
}

// The display mode on the root draws one water per monitor the same way; it keeps to
// the daemon's input (no grab), so a signal ends it.
TEST(MonitorsDisplayMode, RootGetsOneWaterPerMonitor) {
  OwnDisplay display("3200x1080");
  ASSERT_TRUE(display.Ok()) << "no Xvfb";
  const std::vector<QRect> monitors = {{0, 0, 1920, 1080}, {1920, 56, 1280, 1024}};
  ASSERT_TRUE(SetMonitors(monitors));
  SetRootPicture(CoordinateImage(3200, 1080));
  QTemporaryDir dir;
  const QString exe = dir.path() + "/tessal-mode";
  ASSERT_TRUE(QFile::copy(qEnvironmentVariable("TESSAL_MODE_EXE"), exe));
  QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("XSCREENSAVER_WINDOW");
  env.insert("SDL_AUDIODRIVER", "dummy");
  Child mode(exe, {"--root"}, env);
  const QImage shot = MovingShot(monitors);
  for (const QRect& m : monitors) {
    const Sources s = SourcesOn(shot, m);
    EXPECT_EQ(s.foreign, 0) << "pixels from another monitor on " << m.x() << "," << m.y();
    ExpectRings(m);
  }
  mode.Process().terminate();
  EXPECT_TRUE(mode.WaitForExit(5000));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, MonitorsE2E,
    testing::Values(Layout{"TwoEqual", "2560x1024", {{0, 0, 1280, 1024}, {1280, 0, 1280, 1024}}, false, {}},
                    // Ended by a click in the strip above the smaller monitor, outside both.
                    Layout{"UnequalOneOffsetVertically", "3200x1080",
                           {{0, 0, 1920, 1080}, {1920, 56, 1280, 1024}}, false, {2500, 20}},
                    Layout{"ThreeUnderAWindowManager", "3200x1080",
                           {{0, 0, 1920, 1080}, {1920, 0, 1280, 540}, {1920, 540, 1280, 540}}, true, {}}),
    LayoutName);

}  // namespace
}  // namespace tessal::e2e
