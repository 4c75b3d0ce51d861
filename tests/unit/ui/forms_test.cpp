/*
 * Exercises the form helpers one at a time: frame scheduling, the event pump with its timers, key
 * preview, key code mapping and the picture surface. The scheduling tests hand in invented time
 * points and so never wait, while the pump and timer tests run on the real clock and assert only
 * loose bounds. A timer test enables its timers first and then pumps for the ticks to arrive.
 * Widgets get synthetic events without being shown.
 */
#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include <chrono>

#include "ui/event_pump.h"
#include "ui/form_timer.h"
#include "ui/frame_pacer.h"
#include "ui/key_preview.h"
#include "ui/picture_surface.h"
#include "ui/virtual_keys.h"

namespace tessal {
namespace {

using namespace std::chrono_literals;
using Clock = FrameSchedule::Clock;

TEST(FrameSchedule, SlotsFollowTheRefreshAndRestartWhenFarBehind) {
  FrameSchedule s(50.0);  // 20 ms
  ASSERT_EQ(s.Period(), 20ms);
  const Clock::time_point t0{1s};
  EXPECT_EQ(s.NextSlot(t0), t0);                    // the first frame at once
  EXPECT_EQ(s.NextSlot(t0 + 3ms), t0 + 20ms);       // early: wait for the slot
  EXPECT_EQ(s.NextSlot(t0 + 25ms), t0 + 40ms);      // a little late: keep the beat
  // The slot after 40 ms was 60 ms, already 140 ms past, so the schedule starts afresh from the
  // time given; one period on is 200 + 20 = 220 ms.
  EXPECT_EQ(s.NextSlot(t0 + 200ms), t0 + 200ms);    // far behind: no burst to catch up
  EXPECT_EQ(s.NextSlot(t0 + 201ms), t0 + 220ms);
}

TEST(FrameSchedule, UnknownOrAbsurdRatesCountAsSixtyHertz) {
  // NaN fails every ordered comparison, so a check that only rejects rates below or above a limit
  // would let it through.
  for (const double hz : {0.0, -5.0, 0.5, 1e9, std::numeric_limits<double>::quiet_NaN()})
    EXPECT_EQ(FrameSchedule(hz).Period(), FrameSchedule(60.0).Period()) << hz;
  EXPECT_EQ(FramePacer::RefreshRateOf(nullptr), 60.0);
}

TEST(EventPump, TimersTickWhileWaitingAndTheWaitEndsEarlyWhenAsked) {
  EventPump pump;
  FormTimer t(5);
  int ticks = 0;
  t.onTick = [&] { ++ticks; };
  t.SetEnabled(true);
  pump.PumpUntil(Clock::now() + 120ms, nullptr);
  EXPECT_GE(ticks, 3);  // generous: a loaded machine may lose a few

  QElapsedTimer e;
  e.start();
  // The callback returns true to go on waiting. The 30 s deadline is only a backstop: finishing in
  // under 20 s shows that the callback ended the wait.
  pump.PumpUntil(Clock::now() + 30s, [&] { return ticks < 20; });
  EXPECT_GE(ticks, 20);
  EXPECT_LT(e.elapsed(), 20000);
}

TEST(FormTimer, DisabledOrZeroIntervalNeverTicks) {
  EventPump pump;
  FormTimer off(5), zero(0);
  int ticks = 0;
  off.onTick = zero.onTick = [&] { ++ticks; };
  zero.SetEnabled(true);
  off.SetEnabled(true);
  off.SetEnabled(false);
  pump.PumpUntil(Clock::now() + 60ms, nullptr);
  EXPECT_EQ(ticks, 0);
  // A zero interval stops the ticks but leaves the enabled flag as it was set.
  EXPECT_TRUE(zero.Enabled());
}

TEST(KeyPreview, TheFormSeesKeysBeforeItsControls) {
  QWidget form;
  auto* edit = new QLineEdit(&form);
  std::vector<int> seen;
  KeyPreview preview(form, [&](const QKeyEvent& e) {
    seen.push_back(e.key());
    return e.key() == Qt::Key_X;  // X is taken, the rest reach the control
  });
  // keyClick sends a press and a release, yet each key is recorded once, so releases do not reach
  // the callback.
  QTest::keyClick(edit, Qt::Key_X);
  QTest::keyClick(edit, Qt::Key_Y);
  EXPECT_EQ(seen, (std::vector<int>{Qt::Key_X, Qt::Key_Y}));
  EXPECT_EQ(edit->text(), "y");
  // A separate window's keys stay unseen: the preview covers its own form, not the whole
  // application.
  QWidget other;
  QTest::keyClick(&other, Qt::Key_Z);
  EXPECT_EQ(seen.size(), 2u);
}

TEST(VirtualKeys, QtKeysMapToWindowsCodes) {
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    int vk;
  };
  // The keypad modifier changes digits (5 gives 101) but not arrows (Left is 37 either way). A key
  // without a code gives 0.
  const Case cases[] = {
      {Qt::Key_Left, {}, 37},        {Qt::Key_Right, {}, 39},  {Qt::Key_Up, {}, 38},
      {Qt::Key_Down, {}, 40},        {Qt::Key_A, {}, 65},      {Qt::Key_Z, Qt::ShiftModifier, 90},
      {Qt::Key_0, {}, 48},           {Qt::Key_Space, {}, 32},  {Qt::Key_Escape, {}, 27},
      {Qt::Key_Return, {}, 13},      {Qt::Key_F1, {}, 112},    {Qt::Key_F12, {}, 123},
      {Qt::Key_5, Qt::KeypadModifier, 101}, {Qt::Key_Left, Qt::KeypadModifier, 37},
      {Qt::Key_Shift, {}, 16},       {Qt::Key_Comma, {}, 188}, {Qt::Key_unknown, {}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(VirtualKeyFromQt(c.key, c.mods), c.vk) << c.key;
}

TEST(PictureSurface, KeepsItsImageAcrossResizesAndTakesPicturesUnscaled) {
  PictureSurface s;
  s.SetBackColor(0x00FF00);
  s.SetPixelSize(4, 3);
  // The mask drops the top byte, which is not part of the colour.
  EXPECT_EQ(s.Image().pixel(3, 2) & 0xFFFFFF, 0x00FF00u);
  QImage pic(2, 2, QImage::Format_RGB32);
  pic.fill(QColor(0x12, 0x34, 0x56));
  s.SetPicture(pic);
  EXPECT_EQ(s.Image().pixel(1, 1) & 0xFFFFFF, 0x123456u);
  EXPECT_EQ(s.Image().pixel(2, 0) & 0xFFFFFF, 0x00FF00u);  // not stretched
  s.SetPixelSize(6, 5);                                      // grows: content stays
  EXPECT_EQ(s.Image().pixel(0, 0) & 0xFFFFFF, 0x123456u);
  EXPECT_EQ(s.Image().pixel(5, 4) & 0xFFFFFF, 0x00FF00u);
  const PixelView v = s.Pixels();
  EXPECT_EQ(v.width, 6);
  EXPECT_EQ(v.height, 5);
  EXPECT_EQ(v.pixels[0] & 0xFFFFFF, 0x123456u);  // the view is the image's memory
  int presses = 0;
  s.onMouseDown = [&](Qt::MouseButton) { ++presses; };
  QTest::mousePress(&s, Qt::RightButton, {}, QPoint(1, 1));
  EXPECT_EQ(presses, 1);
}

}  // namespace
}  // namespace tessal
