#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/wave/wave_distance.h"
#include "core/wave/wave_loop.h"
#include "core/wave/wave_reference.h"
#include "core/wave/wave_variants.h"

namespace tessal {
namespace {

// Pixel buffers with a guard band round them, so a block drawn outside shows.
struct Surface {
  static constexpr uint32_t kGuard = 0xDEADBEEF;
  static constexpr int kPad = 40;
  Surface(int32_t width, int32_t height, bool coded, uint32_t fill = 0xFFFFFFFF)
      : w(width), h(height), stride(width + 2 * kPad),
        mem(size_t(height + 2 * kPad) * size_t(stride), kGuard) {
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) at(x, y) = coded ? Code(x, y) : fill;
  }
  static uint32_t Code(int32_t x, int32_t y) { return uint32_t(x) << 16 | uint32_t(y); }
  uint32_t& at(int32_t x, int32_t y) { return mem[size_t(y + kPad) * size_t(stride) + size_t(x + kPad)]; }
  PixelView view() { return {&at(0, 0), w, h, stride}; }
  bool GuardIntact() const {
    for (int32_t y = -kPad; y < h + kPad; ++y)
      for (int32_t x = -kPad; x < w + kPad; ++x)
        if ((x < 0 || y < 0 || x >= w || y >= h) &&
            mem[size_t(y + kPad) * size_t(stride) + size_t(x + kPad)] != kGuard)
          return false;
    return true;
  }
  int32_t w, h;
  ptrdiff_t stride;
  std::vector<uint32_t> mem;
};

TEST(Distance, RoundsTheRootHalfToEven) {
  struct Case {
    double x0, y0;
    int32_t x, y, want;
  };
  const Case cases[] = {
      {512, 384, 1024, 768, 640},  // the largest entry on 1024 x 768
      {512, 384, 511, 376, 8},     // sqrt 65 = 8.06
      {512, 384, 16, 16, 618},     // sqrt 381,440 = 617.61
      {2.5, 0, 0, 0, 2},           // ties go to the even neighbour
      {3.5, 0, 0, 0, 4},
      {682.5, 0, 682, 0, 0},       // odd width: the two middle columns are equally far
      {682.5, 0, 683, 0, 0},
      {682.5, 10, 680, 10, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(Distance(c.x0, c.y0, c.x, c.y), c.want) << c.x << "," << c.y;
}

// The block corners 1, 1 + step, ... up to `size` (with 16-pixel blocks on 1024: 1, 16,
// ..., 1021, 69 of them).
int32_t Corners(int32_t size) { return (size - 1) / kBlockStep + 1; }
int32_t LastCorner(int32_t size) { return 1 + kBlockStep * (Corners(size) - 1); }

TEST(DistTable, HoldsTheBlockCornersOfTheScreen) {
  DistTable t;
  ASSERT_TRUE(t.Build(1024, 768, kBlockStep));
  EXPECT_EQ(t.columns(), Corners(1024));  // 69
  EXPECT_EQ(t.rows(), Corners(768));      // 52
  EXPECT_EQ(t.columns() * t.rows(), Corners(1024) * Corners(768));
  // The corner next to the centre (511, 376) and the second one (16, 16).
  const int32_t nearX = LastCorner(512), nearY = LastCorner(384);
  EXPECT_EQ(t.At(nearX, nearY), Distance(512, 384, nearX, nearY));  // 8
  EXPECT_EQ(t.At(1 + kBlockStep, 1 + kBlockStep), Distance(512, 384, 1 + kBlockStep, 1 + kBlockStep));
  EXPECT_EQ(t.At(LastCorner(1024), LastCorner(768)),
            Distance(512, 384, LastCorner(1024), LastCorner(768)));
  EXPECT_FALSE(t.At(LastCorner(1024) + kBlockStep, 1));  // past the screen
  EXPECT_FALSE(t.At(0, 1));     // column 0 is never a corner
  // Odd sizes: the centre on a half pixel, mirror columns equally far.
  ASSERT_TRUE(t.Build(1365, 767, kBlockStep));
  EXPECT_EQ(t.At(1, 1), Distance(682.5, 383.5, 1, 1));
  EXPECT_EQ(t.At(LastCorner(1365), 1), Distance(682.5, 383.5, LastCorner(1365), 1));
}

// Worked example on 1024 x 768: where the blocks land (the block's top left pixel
// shows up exactly there, since every photograph pixel is distinct).
TEST(WaveFrame, BlocksLandWhereTheWorkedExampleSays) {
  if (kBlockStep != 15) GTEST_SKIP() << "the worked example is drawn on 16-pixel blocks";
  struct Case {
    int16_t phaseBefore;  // the frame adds PhaseStep 5
    int32_t swell, x, y, tx, ty;
  };
  const Case cases[] = {
      {0, 1, 511, 376, 512, 377},   {0, 29, 511, 376, 539, 404},
      {0, 29, 16, 16, 13, 13},      {495, 29, 16, 16, 38, 38},
  };
  Surface master(1024, 768, true);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " swell " << c.swell);
    Surface display(1024, 768, false);
    WaveAnimation w(1024, 768);
    ASSERT_TRUE(w.BuildDistTable());
    w.Values().Phase = c.phaseBefore;
    w.Values().Swell = c.swell;
    w.ComposeFrame(master.view(), display.view());
    EXPECT_EQ(display.at(c.tx, c.ty), Surface::Code(c.x, c.y));
  }
}

TEST(WaveFrame, ShiftsOfTheWorkedExample) {
  WaveAnimation w(1024, 768);
  EXPECT_DOUBLE_EQ(w.Values().AngleFactor, 0.017475555555555557);
  w.Values().Swell = 1;
  EXPECT_NEAR(w.ShiftFor(13), 0.974305, 1e-6);
  w.Values().Swell = 29;
  EXPECT_NEAR(w.ShiftFor(13), 28.2548, 1e-4);
  EXPECT_NEAR(w.ShiftFor(623), -3.1347, 1e-4);
  EXPECT_NEAR(w.ShiftFor(1118), 22.4009, 1e-4);
  // Remembered cosines are the same doubles as worked out afresh.
  for (const int32_t arg : {0, 13, 623, 1118, 2203, -7, 5000000})
    EXPECT_EQ(w.ShiftFor(arg), std::cos(arg * kAngleFactor) * 29) << arg;
}

// Records the swell and phase of each frame; stops after `frames` frames, or after
// `stopAfterColumns` columns.
class CountingHost : public WaveHost {
 public:
  CountingHost(WaveAnimation& w, int frames, int stopAfterColumns = -1)
      : w_(w), frames_(frames), stopAfterColumns_(stopAfterColumns) {}
  bool Running() const override { return running_; }
  void AfterColumn() override {
    if (++columns == stopAfterColumns_) running_ = false;
  }
  void AfterFrame() override {
    swells.push_back(w_.Values().Swell);
    phases.push_back(w_.Values().Phase);
    if (int(swells.size()) == frames_) running_ = false;
  }
  std::vector<int32_t> swells;
  std::vector<int16_t> phases;
  int columns = 0;

 private:
  WaveAnimation& w_;
  int frames_, stopAfterColumns_;
  bool running_ = true;
};

TEST(WaveLoop, SwellStepsEveryHoldAndNeverReachesMaxSwell) {
  Surface master(16, 16, true), display(16, 16, false);
  WaveAnimation w(16, 16);
  ASSERT_TRUE(w.BuildDistTable());
  w.Settings() = {5, 500, 30};
  w.Values().Swell = 17;  // the loop starts from 1 whatever was there
  CountingHost host(w, 14502);
  w.Run(host, master.view(), display.view());
  ASSERT_EQ(host.swells.size(), 14502u);
  auto swellOfFrame = [&](int n) { return host.swells[size_t(n - 1)]; };
  for (const auto& [frame, swell] : std::vector<std::pair<int, int>>{
           {1, 1}, {500, 1}, {501, 2}, {1000, 2}, {1001, 3}, {14001, 29}, {14500, 29}, {14501, 1}})
    EXPECT_EQ(swellOfFrame(frame), swell) << "frame " << frame;
  int32_t most = 0;
  for (const int32_t s : host.swells) most = std::max(most, s);
  EXPECT_EQ(most, 29);
  // Phase: 5, 10, ..., 1075, then 5 again; never 0.
  EXPECT_EQ(host.phases[0], 5);
  EXPECT_EQ(host.phases[214], 1075);
  EXPECT_EQ(host.phases[215], 5);
  for (const int16_t p : host.phases) ASSERT_TRUE(p >= 5 && p <= 1075 && p % 5 == 0);
}

TEST(WaveLoop, SmallMaxSwellKeepsTheSwellAtOne) {
  for (const int16_t maxSwell : {int16_t{2}, int16_t{1}, int16_t{0}}) {
    Surface master(16, 16, true), display(16, 16, false);
    WaveAnimation w(16, 16);
    w.BuildDistTable();
    w.Settings() = {5, 3, maxSwell};
    CountingHost host(w, 40);
    w.Run(host, master.view(), display.view());
    for (const int32_t s : host.swells) ASSERT_EQ(s, 1) << "MaxSwell " << maxSwell;
  }
}

TEST(WaveLoop, LeavesAfterTheColumnAtWhichItStopsRunning) {
  Surface master(100, 40, true), display(100, 40, false);
  WaveAnimation w(100, 40);  // columns at x = 1, 16, ..., 91: 7 a frame
  w.BuildDistTable();
  const int stopAt = Corners(100) + 3;
  CountingHost host(w, 1000, stopAt);
  w.Run(host, master.view(), display.view());
  EXPECT_EQ(host.columns, stopAt);
  EXPECT_EQ(host.swells.size(), 1u);  // one whole frame, then out mid-frame
  EXPECT_EQ(w.Values().Phase, 10);   // the second frame had begun
}

TEST(WaveFrame, EdgeBlocksAndLargeShiftsAreClippedAndNothingIsCleared) {
  struct Case {
    int32_t w, h, swell;
  };
  // Odd sizes, a surface narrower than a block, and shifts far beyond the surface.
  const Case cases[] = {{37, 23, 1}, {37, 23, 29}, {10, 7, 3}, {50, 50, 30000}, {1, 1, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " swell " << c.swell);
    Surface master(c.w, c.h, true);
    Surface display(c.w, c.h, false, 0xABCDEF);
    WaveAnimation w(c.w, c.h);
    ASSERT_TRUE(w.BuildDistTable());
    w.Values().Swell = c.swell;
    for (int f = 0; f < 3; ++f) w.ComposeFrame(master.view(), display.view());
    EXPECT_TRUE(display.GuardIntact());
    EXPECT_TRUE(master.GuardIntact());
    // Column 0 and row 0 are never a block's corner: where no shifted block lands the
    // first photograph value stays.
    for (int32_t y = 0; y < c.h; ++y)
      for (int32_t x = 0; x < c.w; ++x) {
        const uint32_t p = display.at(x, y);
        ASSERT_TRUE(p == 0xABCDEF || ((p >> 16) < uint32_t(c.w) && (p & 0xFFFF) < uint32_t(c.h)));
      }
  }
  // Shifts of about 30000 (WaveArg 5..41, cosines above 0.75) land nowhere: the display
  // keeps every earlier pixel.
  Surface master(50, 50, true), display(50, 50, false, 0xABCDEF);
  WaveAnimation w(50, 50);
  w.BuildDistTable();
  w.Values().Swell = 30000;
  w.ComposeFrame(master.view(), display.view());
  for (int32_t y = 0; y < 50; ++y)
    for (int32_t x = 0; x < 50; ++x) ASSERT_EQ(display.at(x, y), 0xABCDEFu);
  EXPECT_TRUE(display.GuardIntact());
}

TEST(WaveFrame, ATableThatFailedLeavesTheWaveArgumentAtItsLastValue) {
  Surface master(40, 40, true), display(40, 40, false);
  WaveAnimation w(40, 40);  // no table built
  w.Values().Swell = 1;
  w.ComposeFrame(master.view(), display.view());
  // WaveArg stays 0, so every block shifts by cos(0) * 1 = 1 pixel.
  EXPECT_EQ(w.Values().WaveArg, 0);
  EXPECT_EQ(display.at(2, 2), Surface::Code(1, 1));
  EXPECT_EQ(display.at(2 + kBlockStep, 2 + 2 * kBlockStep),
            Surface::Code(1 + kBlockStep, 1 + 2 * kBlockStep));  // (16, 31) lands at (17, 32)
}

}  // namespace
}  // namespace tessal

namespace tessal {
namespace {

// The plain reference on the test's surfaces.
void ReferenceFrame(WaveValues& v, const WaveSettings& s, const DistTable* table, Surface& master,
                    Surface& display) {
  ComposeReferenceFrame(v, s, table, master.w, master.h, master.view(), display.view());
}

bool SamePixels(Surface& a, Surface& b) {
  for (int32_t y = 0; y < a.h; ++y)
    for (int32_t x = 0; x < a.w; ++x)
      if (a.at(x, y) != b.at(x, y)) {
        ADD_FAILURE() << "first difference at " << x << "," << y;
        return false;
      }
  return true;
}

// Every variant this processor runs, forced in turn.
class EveryVariant : public testing::TestWithParam<WaveVariant> {
 protected:
  void Force(WaveAnimation& w) { ASSERT_TRUE(w.SetVariant(GetParam())); }
};

INSTANTIATE_TEST_SUITE_P(Runnable, EveryVariant, testing::ValuesIn(RunnableWaveVariants()),
                         [](const testing::TestParamInfo<WaveVariant>& p) {
                           return std::string(WaveVariantName(p.param));
                         });

// Each composition must give exactly the plain result: overlapping blocks (a later
// one covers an earlier one), edge blocks, shifts far past the edges in both directions.
TEST_P(EveryVariant, GivesExactlyThePlainBlockByBlockResult) {
  struct Case {
    int32_t w, h, swell;
    int frames;
  };
  const Case cases[] = {
      {1920, 1080, 15, 3}, {1024, 768, 29, 4}, {1365, 767, 49, 3}, {37, 23, 29, 20},
      {17, 16, 3, 20},     {16, 15, 7, 20},    {1, 1, 5, 5},       {100, 3, 40, 20},
      {300, 200, -25, 10}, {300, 200, 150, 10}, {64, 64, 1 << 30, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " swell " << c.swell);
    Surface master(c.w, c.h, true);
    Surface fast(c.w, c.h, false, 0x123456), plain(c.w, c.h, false, 0x123456);
    WaveAnimation w(c.w, c.h);
    Force(w);
    ASSERT_TRUE(w.BuildDistTable());
    w.Settings() = {5, 2, 60};  // the swell moves every other frame
    w.Values().Swell = c.swell;
    w.Values().Phase = 1060;  // the phase wraps on the way
    WaveValues ref = w.Values();
    for (int f = 0; f < c.frames; ++f) {
      w.ComposeFrame(master.view(), fast.view());
      ReferenceFrame(ref, w.Settings(), &w.Table(), master, plain);
      ASSERT_TRUE(SamePixels(fast, plain)) << "frame " << f;
      ASSERT_EQ(w.Values().Swell, ref.Swell);
    }
    EXPECT_TRUE(fast.GuardIntact());
  }
}

// A sum that falls exactly on a half rounds to even on each axis apart, so a block can
// move one pixel further across than down; such frames give the plain result too.
TEST_P(EveryVariant, HalfPixelSumsGiveThePlainResult) {
  // cos(pi/3) is 0.5000000000000001 in doubles, and 1, 16 or 31 plus that is exactly
  // 1.5, 16.5 or 31.5: the sums round to 2, 16 and 32.
  const double third = std::acos(-1.0) / 3;
  Surface master(120, 90, true);
  Surface fast(120, 90, false, 0x123456), plain(120, 90, false, 0x123456);
  WaveAnimation w(120, 90);
  Force(w);
  ASSERT_TRUE(w.BuildDistTable());
  w.Settings() = {1, 500, 30};
  w.Values().DistFactor = 0;  // WaveArg = Phase = 1 for every block
  w.Values().AngleFactor = third;
  w.Values().Swell = 1;
  WaveValues ref = w.Values();
  w.ComposeFrame(master.view(), fast.view());
  ReferenceFrame(ref, w.Settings(), &w.Table(), master, plain);
  EXPECT_TRUE(SamePixels(fast, plain));
  // The block at (16, 1) lands at (16, 2), the one at (1, 16) at (2, 16): a corner plus
  // a half goes to the even neighbour.
  const int32_t c = 1 + kBlockStep;
  const auto landed = static_cast<int32_t>(std::nearbyint(c + 0.5));
  EXPECT_EQ(plain.at(landed, 2), master.at(c, 1));
  EXPECT_EQ(plain.at(2, landed), master.at(1, c));
  EXPECT_EQ(fast.at(landed, 2), master.at(c, 1));
}

// The loop with its pauses, and a frame without a table, give the plain result too.
TEST_P(EveryVariant, FramesOfTheRunAreThePlainOnes) {
  Surface master(333, 211, true);
  Surface fast(333, 211, false, 0x123456), plain(333, 211, false, 0x123456);
  WaveAnimation w(333, 211);
  Force(w);
  ASSERT_TRUE(w.BuildDistTable());
  w.Settings() = {5, 1, 40};
  CountingHost host(w, 30);
  w.Run(host, master.view(), fast.view());
  WaveValues ref;
  for (int f = 0; f < 30; ++f) ReferenceFrame(ref, w.Settings(), &w.Table(), master, plain);
  EXPECT_TRUE(SamePixels(fast, plain));

  WaveAnimation bare(50, 40);  // no table: every block keeps WaveArg 0
  Force(bare);
  Surface m2(50, 40, true), f2(50, 40, false), p2(50, 40, false);
  bare.Values().Swell = 3;
  WaveValues ref2 = bare.Values();
  bare.ComposeFrame(m2.view(), f2.view());
  ReferenceFrame(ref2, bare.Settings(), nullptr, m2, p2);
  EXPECT_TRUE(SamePixels(f2, p2));
}

}  // namespace
}  // namespace tessal

namespace tessal {
namespace {

// TESSAL_WAVE_VARIANT forces a variant by its name; a name of none falls back to the best.
TEST(WaveVariants, TheEnvironmentNamesTheVariant) {
  struct Case {
    const char* value;
    WaveVariant expected;
  };
  const Case cases[] = {
      {"plain", WaveVariant::Plain},   {"baseline", WaveVariant::Baseline},
      {"", BestWaveVariant()},         {"avx9", BestWaveVariant()},
      {"PLAIN", BestWaveVariant()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    setenv("TESSAL_WAVE_VARIANT", c.value, 1);
    EXPECT_EQ(WaveAnimation(10, 10).Variant(), c.expected);
  }
  unsetenv("TESSAL_WAVE_VARIANT");
  EXPECT_EQ(WaveAnimation(10, 10).Variant(), BestWaveVariant());
  for (WaveVariant v : RunnableWaveVariants()) EXPECT_EQ(WaveVariantNamed(WaveVariantName(v)), v);
}

}  // namespace
}  // namespace tessal
