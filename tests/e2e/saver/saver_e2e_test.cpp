/*
 * Runs the saver program on a real X display and judges it from outside, by screenshots of the
 * root window, by its exit and by whether another client can grab the keyboard. The fixture paints
 * a known pattern on the root first, so each screenshot can be measured against it pixel by pixel.
 * Synthetic keys, clicks and pointer moves then show which input ends the program, with "/s" and
 * without arguments.
 */
#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>

#include <xcb/xcb.h>

#include "support/e2e.h"

namespace tessal::e2e {
namespace {

// Whether a client of our own can take the keyboard now.
bool KeyboardGrabbable() {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (!c || xcb_connection_has_error(c)) return false;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  // The answer comes from really taking the grab for a moment; a null reply counts as a refusal.
  xcb_grab_keyboard_reply_t* r = xcb_grab_keyboard_reply(
      c, xcb_grab_keyboard(c, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
      nullptr);
  const bool ok = r && r->status == XCB_GRAB_STATUS_SUCCESS;
  // xcb hands over the reply for the caller to free; free() accepts null.
  free(r);
  xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
  xcb_disconnect(c);
  return ok;
}

// Share of pixels with equal colour, the top byte masked off: 100 equal pixels in a 20x20 image
// give 0.25. Images of different sizes score 0. Both must hold 32 bits per pixel, as the rows are
// read as QRgb.
double SameFraction(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 0;
  qint64 same = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) same += (pa[x] & 0xFFFFFF) == (pb[x] & 0xFFFFFF);
  }
  return double(same) / (double(a.width()) * a.height());
}

bool Ends(Child& c, int ms) { return c.WaitForExit(ms); }

class SaverE2E : public testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    const QImage root = GrabRoot();
    ASSERT_FALSE(root.isNull());
    // Made at the root's own size, since SameFraction gives 0 for any other.
    pattern_ = PatternImage(root.width(), root.height());
    SetRootPicture(pattern_);
  }
  QImage pattern_;
  TessalCopy copy_;
};

TEST_F(SaverE2E, CoversTheScreenWithThePhotographGrabsInputAndEndsOnAKey) {
  // Were the keyboard already held by another client, the refusal expected below would prove
  // nothing about the saver.
  ASSERT_TRUE(KeyboardGrabbable());
  Child saver(copy_.Exe(), {"/s"});
  ASSERT_NE(WaitForWindow("Tessal_Main", 15000), 0u);
  // The first frames move blocks by a pixel at most: nearly all the screen is the photograph.
  QImage first;
  QElapsedTimer t;
  t.start();
  do {
    first = GrabRoot();
  } while (SameFraction(first, pattern_) < 0.8 && t.elapsed() < 10000);
  EXPECT_GT(SameFraction(first, pattern_), 0.8);

  // Nobody else gets the keyboard while the saver runs.
  t.restart();
  while (KeyboardGrabbable() && t.elapsed() < 5000) SleepMs(50);
  EXPECT_FALSE(KeyboardGrabbable());

  // Mouse moves, however far, do not end it.
  for (const char* p : {"10 10", "900 600", "1 700"}) Xdo(QString("mousemove %1").arg(p).split(' '));
  EXPECT_FALSE(Ends(saver, 1500));

  // The picture moves: rings over the photograph.
  const QImage later = GrabRoot();
  // On a 1280x800 screen this needs more than 1024 changed pixels.
  EXPECT_LT(SameFraction(first, later), 0.999);
  EXPECT_GT(SameFraction(later, pattern_), 0.3);

  Xdo({"key", "space"});
  // Restarted after the key is sent; the 5 s wait tells a slow end from none, the 1.5 s limit
  // below judges the speed.
  t.restart();
  EXPECT_TRUE(Ends(saver, 5000));
  EXPECT_LT(t.elapsed(), 1500) << "a key should end the saver within about a second";
  EXPECT_EQ(saver.ExitCode(), 0);
  EXPECT_TRUE(KeyboardGrabbable());  // the grab went with it
}

TEST_F(SaverE2E, AButtonPressEndsIt) {
  Child saver(copy_.Exe(), {"/s"});
  ASSERT_NE(WaitForWindow("Tessal_Main", 15000), 0u);
  SleepMs(500);
  Xdo({"click", "3"});
  EXPECT_TRUE(Ends(saver, 5000));
  EXPECT_TRUE(KeyboardGrabbable());
}

TEST_F(SaverE2E, WithoutArgumentsItStillEndsOnAKeyAndTakesNoGrab) {
  Child saver(copy_.Exe(), {});
  const unsigned long id = WaitForWindow("Tessal_Main", 15000);
  ASSERT_NE(id, 0u);
  SleepMs(500);
  // Unlike with "/s", the keyboard must still be free half a second after the window appears.
  EXPECT_TRUE(KeyboardGrabbable());
  Xdo({"mousemove", "400", "300"});
  Xdo({"key", "Escape"});
  EXPECT_TRUE(Ends(saver, 5000));
}

}  // namespace
}  // namespace tessal::e2e
