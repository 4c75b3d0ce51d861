#include <gtest/gtest.h>

#include <utility>

#include <QtTest/QTest>

#include <functional>
#include <string>
#include <vector>

#include "ui/event_pump.h"
#include "app/saver/saver_window.h"
#include "core/settings/settings_file.h"
#include "core/wave/wave_distance.h"
#include "core/wave/wave_loop.h"
#include "doubles/fake_cursor.h"
#include "doubles/fake_process.h"
#include "doubles/fake_profile.h"
#include "doubles/fake_saver_music.h"
#include "doubles/fake_system_parameters.h"
#include "doubles/fake_window_finder.h"
#include "doubles/log.h"

namespace tessal {
namespace {

using test::Ended;
using test::FakeCursor;
using test::FakeProcess;
using test::FakeProfile;
using test::FakeSystem;
using test::FakeWindows;
using test::Log;

using FakeMusic = test::FakeSaverMusic;

class FakeScreen : public SaverScreen {
 public:
  QRect Geometry() const override { return QRect(QPoint(0, 0), size); }
  std::vector<Monitor> Monitors() const override { return monitors; }
  bool MonitorsChanged() override { return std::exchange(changed, false); }
  double DevicePixelRatio() const override { return 1.0; }
  double LogicalDpiX() const override { return dpi; }
  double LogicalDpiY() const override { return dpi; }
  double RefreshRate() const override { return 60.0; }
  QImage Photograph(int w, int h) override {
    if (onPhotograph) onPhotograph();
    asked = QSize(w, h);
    return photo;
  }
  QSize size{1024, 768};
  double dpi = 96;
  QImage photo;
  QSize asked;
  std::function<void()> onPhotograph;
  std::vector<Monitor> monitors;
  bool changed = false;
};

QImage Pattern(QSize s) {
  QImage img(s, QImage::Format_RGB32);
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x) img.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 40));
  return img;
}

struct Rig {
  Rig(std::vector<int> taken = {}) : system(log), process(log), taken_(std::move(taken)) {
    process.arguments = "/s";
    process.folder = "/nowhere";
    b.Settings().MaxSwell = 30;
    b.Settings().PhaseStep = 5;
    b.Settings().SwellHold = 1;
    screen.photo = Pattern(screen.size);
  }
  TessalS& Window() {
    if (!window)
      window = std::make_unique<TessalS>(b, screen, pump, [this](TessalB&, SaverTimers&) {
        return std::make_unique<FakeMusic>(log, taken_);
      });
    return *window;
  }
  // The load, with the wave loop kept from starting (it would run inside any later
  // event pause of the test).
  // The music has started (it does once the photograph is painted).
  TessalS& Loaded() {
    Window().Load();
    window->Timer(3).SetEnabled(false);
    pump.PumpUntil(EventPump::Clock::now() + std::chrono::milliseconds(50), nullptr);
    return *window;
  }
  // Runs a handler that must end the process; the log from that call on.
  Log Ending(const std::function<void()>& f) {
    const size_t from = log.size();
    try {
      f();
      ADD_FAILURE() << "the process did not end";
    } catch (const Ended&) {
    }
    return Log(log.begin() + long(from), log.end());
  }

  Log log;
  FakeSystem system;
  FakeProcess process;
  Log quiet;  // the window search, cursor and profile are not what these tests look at
  FakeWindows finder{quiet};
  FakeCursor cursor{quiet};
  FakeProfile profile{quiet};
  TessalB b{StartupPlatform{finder, system, cursor, profile, process}};
  FakeScreen screen;
  EventPump pump;
  std::vector<int> taken_;
  std::unique_ptr<TessalS> window;
};

TEST(TessalS, LoadCoversTheScreenWithThePhotographAndArmsTheStartTimer) {
  Rig r;
  bool visibleAtPhotograph = true;
  r.screen.onPhotograph = [&] {
    visibleAtPhotograph = r.Window().isVisible();
    r.log.push_back("photograph");
  };
  TessalS& s = r.Window();
  EXPECT_EQ(s.windowTitle(), "Tessal_Main");
  EXPECT_TRUE(s.windowFlags().testFlag(Qt::X11BypassWindowManagerHint));
  EXPECT_TRUE(s.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(s.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  for (int n : {1, 2, 3}) EXPECT_FALSE(s.Timer(n).Enabled()) << n;
  EXPECT_TRUE(r.log.empty());

  s.Load();
  // The music starts only once the photograph is on the screen.
  EXPECT_EQ(r.log, (Log{"photograph", "shown"}));
  EXPECT_TRUE(s.Timer(3).Enabled());
  s.Timer(3).SetEnabled(false);  // no wave loop inside the pause below
  r.pump.PumpUntil(EventPump::Clock::now() + std::chrono::milliseconds(100), nullptr);
  EXPECT_EQ(r.log, (Log{"photograph", "shown", "MusicStart"}));
  EXPECT_FALSE(visibleAtPhotograph);
  EXPECT_EQ(r.system.shownId, uint32_t(s.winId()));
  EXPECT_TRUE(s.isVisible());
  EXPECT_EQ(s.geometry(), QRect(0, 0, 1024, 768));
  EXPECT_EQ(s.ScreenW(), 1024);
  EXPECT_EQ(s.ScreenH(), 768);
  EXPECT_EQ(r.screen.asked, QSize(1024, 768));
  EXPECT_EQ(s.DisplaySurface().Image(), r.screen.photo);
  EXPECT_EQ(s.MasterSurface().Image(), r.screen.photo);
  EXPECT_FALSE(s.MasterSurface().isVisible());
  EXPECT_EQ(s.Timer(1).Interval(), 1000);
  EXPECT_EQ(s.Timer(2).Interval(), 200);
  EXPECT_EQ(s.Timer(3).Interval(), 1);
  EXPECT_FALSE(s.Timer(1).Enabled());
  EXPECT_FALSE(s.Timer(2).Enabled());
  EXPECT_EQ(r.b.Settings().SwellHold, 500);
  EXPECT_TRUE(s.Running());
  ASSERT_NE(s.Wave(), nullptr);
  // The block corner next to the centre, (511, 376) with 16-pixel blocks: 8 from it.
  const int32_t nearX = 1 + kBlockStep * ((512 - 1) / kBlockStep);
  const int32_t nearY = 1 + kBlockStep * ((384 - 1) / kBlockStep);
  EXPECT_EQ(s.Wave()->Table().At(nearX, nearY), Distance(512, 384, nearX, nearY));
  EXPECT_EQ(s.Wave()->Values().Phase, 0);
  EXPECT_DOUBLE_EQ(s.Wave()->Values().AngleFactor, 0.017475555555555557);
}

TEST(TessalS, ScreenSizeFromTwipsAtEveryDpi) {
  struct Case {
    double dpi;
    QSize size;
    int twips;
  };
  const Case cases[] = {{96, {1024, 768}, 15}, {120, {1920, 1080}, 12}, {144, {1365, 767}, 10},
                        {72, {3840, 2160}, 20}, {100, {801, 601}, 14}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dpi);
    Rig r;
    r.screen.dpi = c.dpi;
    r.screen.size = c.size;
    r.screen.photo = QImage();  // cannot be photographed: Master stays white
    r.Loaded();
    EXPECT_EQ(r.Window().TwipsPerPixelX(), c.twips);
    EXPECT_EQ(r.Window().ScreenW(), c.size.width());
    EXPECT_EQ(r.Window().ScreenH(), c.size.height());
    const QImage& m = r.Window().MasterSurface().Image();
    ASSERT_EQ(m.size(), c.size);
    EXPECT_EQ(m.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(m.pixel(c.size.width() - 1, c.size.height() - 1) & 0xFFFFFF, 0xFFFFFFu);
  }
}

TEST(TessalS, EndSaverStopsTheMusicAndRestoresTheFlagsOfItsMode) {
  struct Case {
    const char* args;
    Log want;
  };
  const Case cases[] = {
      {"/s", {"MusicStop", "SPI 97 0 null 0", "SPI 17 1 null 0", "end 0"}},
      {"/S 1234", {"MusicStop", "SPI 97 0 null 0", "SPI 17 1 null 0", "end 0"}},
      {"", {"MusicStop", "SPI 17 1 null 0", "end 0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    Rig r;
    r.process.arguments = c.args;
    r.Loaded();
    EXPECT_EQ(r.Ending([&] { r.Window().EndSaver(); }), c.want);
    EXPECT_FALSE(r.Window().Running());
  }
}

// A key before the photograph is painted ends the saver before its music ever
// started: nothing is stopped, and the music never starts afterwards.
TEST(TessalS, AnEndBeforeTheMusicStartedStopsNoMusic) {
  Rig r;
  r.Window().Load();
  r.Window().Timer(3).SetEnabled(false);
  r.log.clear();
  EXPECT_EQ(r.Ending([&] { r.Window().EndSaver(); }), (Log{"SPI 97 0 null 0", "SPI 17 1 null 0", "end 0"}));
  r.pump.PumpUntil(EventPump::Clock::now() + std::chrono::milliseconds(50), nullptr);
  EXPECT_EQ(std::count(r.log.begin(), r.log.end(), "MusicStart"), 0);
}

TEST(TessalS, KeysEndTheSaverUnlessTheMusicTakesThem) {
  // The arrows while a CD plays are taken; without a CD every key ends it.
  {
    Rig r({37, 39});
    r.Loaded();
    r.log.clear();
    QTest::keyClick(&r.Window(), Qt::Key_Left);
    QTest::keyClick(&r.Window(), Qt::Key_Right);
    EXPECT_EQ(r.log, (Log{"KeyRule 37", "KeyRule 39"}));
    EXPECT_TRUE(r.Window().Running());
    EXPECT_EQ(r.Ending([&] { QTest::keyClick(&r.Window(), Qt::Key_A); }),
              (Log{"KeyRule 65", "MusicStop", "SPI 97 0 null 0", "SPI 17 1 null 0", "end 0"}));
  }
  {
    Rig r;
    r.Loaded();
    r.log.clear();
    EXPECT_EQ(r.Ending([&] { QTest::keyClick(&r.Window(), Qt::Key_Left); }).front(), "KeyRule 37");
    EXPECT_EQ(r.log.back(), "end 0");
  }
}

TEST(TessalS, MouseMovesNeverEndItAnyButtonDoes) {
  for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
    Rig r;
    r.Loaded();
    r.log.clear();
    for (const QPoint p : {QPoint(1, 1), QPoint(1000, 700), QPoint(500, 2)})
      QTest::mouseMove(&r.Window(), p);
    EXPECT_TRUE(r.log.empty());
    const Log ended = r.Ending([&] {
      // Presses arrive through Display, which covers the window.
      QTest::mousePress(&r.Window(), button, {}, QPoint(300, 300));
    });
    EXPECT_EQ(ended, (Log{"MusicStop", "SPI 97 0 null 0", "SPI 17 1 null 0", "end 0"}));
  }
}

TEST(TessalS, ACloseRequestEndsAtOnceWithoutMusicStopOrFlags) {
  Rig r;
  r.Loaded();
  r.log.clear();
  EXPECT_EQ(r.Ending([&] { r.Window().close(); }), (Log{"end 0"}));
}

TEST(TessalS, WatcherTimersTickIntoTheMusicAndTheLoopRunsFromTimer3) {
  Rig r;
  r.screen.size = QSize(64, 48);
  r.screen.photo = Pattern(r.screen.size);
  TessalS& s = r.Window();
  s.Load();
  s.SetTimer2Enabled(true);
  EXPECT_TRUE(s.Timer2Enabled());
  r.log.clear();
  // The wave loop starts on Timer3's tick and runs inside it; it serves the timers in
  // its pauses. A key inside a pause ends it.
  bool ended = false;
  QTimer key;
  key.setSingleShot(true);
  QObject::connect(&key, &QTimer::timeout, [&] { QTest::keyClick(&s, Qt::Key_Escape); });
  key.start(700);
  try {
    r.pump.PumpUntil(EventPump::Clock::now() + std::chrono::seconds(30), nullptr);
  } catch (const Ended&) {
    ended = true;
  }
  ASSERT_TRUE(ended);
  EXPECT_FALSE(s.Timer(3).Enabled());
  EXPECT_NE(std::find(r.log.begin(), r.log.end(), "Timer2Tick"), r.log.end());
  EXPECT_EQ(r.log.back(), "end 0");
  // Frames were drawn: Phase has moved on and the picture differs from the photograph.
  EXPECT_GT(s.Wave()->Values().Phase, 5);
  EXPECT_NE(s.DisplaySurface().Image(), r.screen.photo);
}

// Two monitors: the window covers the whole screen, each monitor has a water of its own
// round its own middle; while the loop runs a monitor goes and another comes: the one
// that stayed goes on as it was, the new one moves the built-in landscape, and the area
// no monitor shows any more is the photograph again.
TEST(TessalS, OneWaterPerMonitorLaidOutAgainWhenTheMonitorsChange) {
  Rig r;
  r.screen.size = QSize(1000, 400);
  r.screen.photo = Pattern(r.screen.size);
  r.screen.monitors = {{{0, 0, 600, 400}}, {{600, 50, 400, 350}}};
  TessalS& s = r.Window();
  s.Load();
  EXPECT_EQ(s.geometry(), QRect(0, 0, 1000, 400));
  ASSERT_EQ(s.Waters().Waters().size(), 2u);
  EXPECT_EQ(s.Waters().Waters()[1]->Area(), (PixelRect{600, 50, 400, 350}));
  EXPECT_EQ(s.Wave()->Table().At(1, 1), Distance(300, 200, 1, 1));
  EXPECT_EQ(s.Waters().Waters()[1]->Wave().Table().At(1, 1), Distance(200, 175, 1, 1));
  const Water* stays = s.Waters().Waters()[0].get();

  QTimer change, key;
  change.setSingleShot(true);
  key.setSingleShot(true);
  QObject::connect(&change, &QTimer::timeout, [&] {
    r.screen.monitors = {{{0, 0, 600, 400}}, {{700, 0, 300, 200}}};
    r.screen.changed = true;
  });
  QObject::connect(&key, &QTimer::timeout, [&] { QTest::keyClick(&s, Qt::Key_Escape); });
  change.start(300);
  key.start(900);
  try {
    r.pump.PumpUntil(EventPump::Clock::now() + std::chrono::seconds(30), nullptr);
  } catch (const Ended&) {
  }
  ASSERT_EQ(s.Waters().Waters().size(), 2u);
  EXPECT_EQ(s.Waters().Waters()[0].get(), stays);
  const Water& added = *s.Waters().Waters()[1];
  EXPECT_EQ(added.Area(), (PixelRect{700, 0, 300, 200}));
  EXPECT_TRUE(added.OwnsPicture());
  EXPECT_NE(added.Picture().pixels[0], r.screen.photo.pixel(700, 0));
  // Where the removed monitor was and no water is now: the photograph.
  const QImage& shown = s.DisplaySurface().Image();
  for (const QPoint p : {QPoint(650, 300), QPoint(999, 399), QPoint(610, 210)})
    EXPECT_EQ(shown.pixel(p), r.screen.photo.pixel(p)) << p.x() << "," << p.y();
  EXPECT_GT(s.Wave()->Values().Phase, 5);
}

}  // namespace
}  // namespace tessal
