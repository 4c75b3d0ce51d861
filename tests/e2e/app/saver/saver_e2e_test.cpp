#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>

#include <array>
#include <cmath>
#include <map>

#include <xcb/xcb.h>

#include "support/e2e.h"
#include "support/xcb_client.h"

namespace tessal::e2e {
namespace {

// Whether a client of our own can take the keyboard now.
bool KeyboardGrabbable() {
  XClient x;
  return x.Connected() && x.TryGrabKeyboard() == XCB_GRAB_STATUS_SUCCESS;
}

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

// A desktop whose every pixel names its own position, so a screenshot tells where each
// pixel on the screen came from.
QImage CoordinateImage(int width, int height) {
  QImage img(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < width; ++x)
      row[x] = qRgb(x & 0xFF, y & 0xFF, ((x >> 8) & 0xF) << 4 | ((y >> 8) & 0xF));
  }
  return img;
}

// What one screenshot of the waves shows: for the pixels whose source lies near them, the
// shift and the distance from the centre of the block corner they came from.
struct RingSurvey {
  double diagonal = 0;      // share of moved pixels shifted equally on both axes
  double byDistance = 0;    // share of pixels whose shift is the usual one at their distance
  double quadrantsAgree = 0;  // share of distances where all four quarters show the same shift
  double up = 0, down = 0;  // shares shifted towards the bottom right / the top left
};

RingSurvey Survey(const QImage& shot) {
  const int w = shot.width(), h = shot.height();
  const double cx = w / 2.0, cy = h / 2.0;
  // distance bin -> quarter -> shift -> count
  std::map<int, std::array<std::map<int, int>, 4>> bins;
  int64_t moved = 0, diagonal = 0, all = 0, up = 0, down = 0;
  for (int y = 1; y < h; y += 2) {
    const auto* row = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
    for (int x = 1; x < w; x += 2) {
      const QRgb p = row[x];
      const int hi = qBlue(p);
      const int sx = qRed(p) | (hi >> 4) << 8, sy = qGreen(p) | (hi & 0xF) << 8;
      const int dx = x - sx, dy = y - sy;
      if (std::abs(dx) > 3 || std::abs(dy) > 3 || sx < 1 || sy < 1) continue;
      if (dx || dy) {
        ++moved;
        diagonal += dx == dy;
      }
      if (dx != dy) continue;
      ++all;
      up += dx > 0;
      down += dx < 0;
      // The block this source pixel belongs to, and how far its corner is from the centre.
      const int bx = 1 + (sx - 1) / 15 * 15, by = 1 + (sy - 1) / 15 * 15;
      const int dist = int(std::lround(std::hypot(bx - cx, by - cy)));
      const int quarter = (bx < cx ? 0 : 1) + (by < cy ? 0 : 2);
      ++bins[dist / 3][quarter][dx];
    }
  }
  RingSurvey r;
  if (moved) r.diagonal = double(diagonal) / double(moved);
  if (all) {
    r.up = double(up) / double(all);
    r.down = double(down) / double(all);
  }
  int64_t agreeing = 0, counted = 0, binsSeen = 0, binsAgree = 0;
  for (const auto& [bin, quarters] : bins) {
    std::map<int, int> total;
    for (const auto& q : quarters)
      for (const auto& [shift, n] : q) total[shift] += n;
    int best = 0, bestShift = 0, sum = 0;
    for (const auto& [shift, n] : total) {
      sum += n;
      if (n > best) best = n, bestShift = shift;
    }
    agreeing += best;
    counted += sum;
    // Each quarter that has enough pixels at this distance shows the same shift.
    bool same = true, enough = true;
    for (const auto& q : quarters) {
      int qBest = 0, qShift = 0, qSum = 0;
      for (const auto& [shift, n] : q) {
        qSum += n;
        if (n > qBest) qBest = n, qShift = shift;
      }
      if (qSum < 20) enough = false;
      else same = same && qShift == bestShift;
    }
    if (enough) {
      ++binsSeen;
      binsAgree += same;
    }
  }
  if (counted) r.byDistance = double(agreeing) / double(counted);
  if (binsSeen) r.quadrantsAgree = double(binsAgree) / double(binsSeen);
  return r;
}

class SaverE2E : public testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    const QImage root = GrabRoot();
    ASSERT_FALSE(root.isNull());
    pattern_ = PatternImage(root.width(), root.height());
    SetRootPicture(pattern_);
  }
  QImage pattern_;
  TessalCopy copy_;
};

TEST_F(SaverE2E, CoversTheScreenWithThePhotographGrabsInputAndEndsOnAKey) {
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
  EXPECT_LT(SameFraction(first, later), 0.999);
  EXPECT_GT(SameFraction(later, pattern_), 0.3);

  Xdo({"key", "space"});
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
  EXPECT_TRUE(KeyboardGrabbable());
  Xdo({"mousemove", "400", "300"});
  Xdo({"key", "Escape"});
  EXPECT_TRUE(Ends(saver, 5000));
}


// The photograph moves in rings round the centre: the shift is along the diagonal, both
// ways, and the same at the same distance from the centre whichever way one looks; a
// key still ends it.
TEST_F(SaverE2E, MovesThePhotographInRingsRoundTheCentre) {
  const QImage desk = CoordinateImage(pattern_.width(), pattern_.height());
  SetRootPicture(desk);
  Child saver(copy_.Exe(), {"/s"});
  ASSERT_NE(WaitForWindow("Tessal_Main", 15000), 0u);
  // Wait until the frames run (the screen is no longer the still photograph).
  QImage shot;
  QElapsedTimer t;
  t.start();
  do {
    SleepMs(200);
    shot = GrabRoot();
  } while (SameFraction(shot, desk) > 0.95 && t.elapsed() < 10000);
  ASSERT_LT(SameFraction(shot, desk), 0.95) << "the picture never moved";
  // A screenshot may catch two frames at once; the best of a few shows one frame.
  RingSurvey best;
  for (int i = 0; i < 4; ++i) {
    const RingSurvey r = Survey(GrabRoot());
    if (r.byDistance > best.byDistance) best = r;
  }
  SCOPED_TRACE(testing::Message() << "diagonal " << best.diagonal << ", by distance "
                                  << best.byDistance << ", quarters " << best.quadrantsAgree
                                  << ", up " << best.up << ", down " << best.down);
  EXPECT_GT(best.diagonal, 0.98);
  EXPECT_GT(best.byDistance, 0.9);
  EXPECT_GT(best.quadrantsAgree, 0.85);
  EXPECT_GT(best.up, 0.05);
  EXPECT_GT(best.down, 0.05);
  Xdo({"key", "Escape"});
  EXPECT_TRUE(Ends(saver, 5000));
  EXPECT_EQ(saver.ExitCode(), 0);
}

}  // namespace
}  // namespace tessal::e2e
