#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/wave/monitor_layout.h"
#include "core/wave/water.h"
#include "core/wave/water_set.h"

namespace tessal {
namespace {

TEST(CoverLayout, OneRectangleForEachMonitorToCover) {
  struct Case {
    const char* what;
    std::vector<Monitor> monitors;
    std::vector<PixelRect> want;
  };
  const Case cases[] = {
      {"none listed: the whole screen", {}, {{0, 0, 3200, 1080}}},
      {"side by side, in order", {{{0, 0, 1920, 1080}}, {{1920, 56, 1280, 1024}}},
       {{0, 0, 1920, 1080}, {1920, 56, 1280, 1024}}},
      {"the flagged primary first", {{{0, 0, 1920, 1080}}, {{1920, 56, 1280, 1024}, true}},
       {{1920, 56, 1280, 1024}, {0, 0, 1920, 1080}}},
      {"mirrored monitors count once", {{{0, 0, 1280, 1024}}, {{0, 0, 1280, 1024}}, {{1280, 0, 1920, 1080}}},
       {{0, 0, 1280, 1024}, {1280, 0, 1920, 1080}}},
      {"overlapping ones both stay", {{{0, 0, 2000, 1080}}, {{1600, 0, 1600, 1080}}},
       {{0, 0, 2000, 1080}, {1600, 0, 1600, 1080}}},
      {"cut to the screen; one wholly outside goes", {{{-100, 0, 1000, 1080}}, {{3000, 0, 800, 600}}, {{4000, 0, 10, 10}, true}},
       {{0, 0, 900, 1080}, {3000, 0, 200, 600}}},
      {"halves set in the screen beside its whole-screen monitor: the whole one alone",
       {{{0, 0, 3200, 1080}}, {{0, 0, 1600, 1080}}, {{1600, 0, 1600, 1080}, true}},
       {{0, 0, 3200, 1080}}},
      {"a primary inside another: the one holding it first",
       {{{0, 0, 1280, 1024}}, {{1280, 0, 1920, 1080}}, {{1400, 100, 800, 600}, true}},
       {{1280, 0, 1920, 1080}, {0, 0, 1280, 1024}}},
      {"nested three deep, the primary innermost: the outermost alone",
       {{{10, 10, 100, 100}, true}, {{0, 0, 800, 600}}, {{0, 0, 3200, 1080}}},
       {{0, 0, 3200, 1080}}},
      {"inside only once cut to the screen", {{{0, 0, 1920, 1080}}, {{1000, 0, 3000, 1080}}, {{1920, 0, 1280, 1080}}},
       {{0, 0, 1920, 1080}, {1000, 0, 2200, 1080}}},
      {"nothing left on the screen: the whole screen", {{{5000, 0, 100, 100}}}, {{0, 0, 3200, 1080}}},
  };
  for (const Case& c : cases) EXPECT_EQ(CoverLayout(c.monitors, 3200, 1080), c.want) << c.what;
}

// A photograph whose every pixel names its position.
std::vector<uint32_t> Coded(int32_t w, int32_t h) {
  std::vector<uint32_t> v(size_t(w) * size_t(h));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) v[size_t(y) * size_t(w) + size_t(x)] = uint32_t(x) << 16 | uint32_t(y);
  return v;
}

// A frame of several monitors: one photograph the size of the screen, and the frame.
struct Desk {
  Desk(int32_t width, int32_t height) : w(width), h(height), photo(Coded(w, h)), frame(photo) {}
  ConstPixelView Photo() const { return {photo.data(), w, h, w}; }
  PixelView Frame() { return {frame.data(), w, h, w}; }
  uint32_t At(int32_t x, int32_t y) const { return frame[size_t(y) * size_t(w) + size_t(x)]; }
  int32_t w, h;
  std::vector<uint32_t> photo, frame;
};

// A water made as the saver makes it.
std::unique_ptr<Water> WaterOn(const Desk& d, PixelRect area) {
  auto w = Water::OfPhotograph(area, d.Photo());
  w->BuildDistTable();
  return w;
}

// A part whose rows lie one after another in the photograph is read in place (no second
// copy of a whole screen); one beside another monitor gets a copy of exactly its pixels.
TEST(Water, OfPhotographCopiesOnlyAPartWhoseRowsAreApart) {
  const Desk d(480, 300);
  struct Case {
    PixelRect area;
    bool copied;
  };
  for (const Case& c : {Case{{0, 0, 480, 300}, false}, Case{{0, 150, 480, 150}, false},
                        Case{{280, 0, 200, 300}, true}, Case{{0, 20, 280, 260}, true}}) {
    const auto w = Water::OfPhotograph(c.area, d.Photo());
    const ConstPixelView p = w->Picture();
    ASSERT_NE(p.pixels, nullptr);
    EXPECT_EQ(w->OwnsPicture(), c.copied) << c.area.x << "," << c.area.y;
    const bool inPhoto = p.pixels >= d.photo.data() && p.pixels < d.photo.data() + d.photo.size();
    EXPECT_EQ(inPhoto, !c.copied);
    ASSERT_EQ(p.width, c.area.width);
    ASSERT_EQ(p.height, c.area.height);
    for (int32_t y = 0; y < p.height; ++y)
      for (int32_t x = 0; x < p.width; ++x)
        ASSERT_EQ(p.pixels[y * p.stride + x], d.photo[size_t(c.area.y + y) * 480 + size_t(c.area.x + x)]);
  }
  // A part the photograph does not hold: no picture, as with a plain view of it.
  EXPECT_EQ(Water::OfPhotograph({400, 0, 200, 300}, d.Photo())->Picture().pixels, nullptr);
}

// Each water is exactly a one-monitor saver of its own size: the same distances round
// its own middle, the same blocks, clipped at its own edges, so nothing of the other
// monitor ever shows on it (the coded pixels say where each came from).
TEST(Water, ComposesAsASaverOfItsOwnSizeAndNeverReachesAcrossItsEdges) {
  Desk d(480, 300);
  const PixelRect left{0, 20, 280, 260}, right{280, 0, 200, 300};  // one offset vertically
  WaterSet set;
  std::vector<std::unique_ptr<Water>> waters;
  waters.push_back(WaterOn(d, left));
  waters.push_back(WaterOn(d, right));
  set.SetWaters(std::move(waters));
  set.SetFrame(d.Frame());
  set.Clock().Values().Swell = 29;  // the largest shifts

  // The reference: each monitor alone, its part of the photograph on a screen of its own.
  struct Alone {
    Alone(const Desk& d, PixelRect a) : area(a), wave(a.width, a.height) {
      for (int32_t y = 0; y < a.height; ++y)
        for (int32_t x = 0; x < a.width; ++x) {
          const uint32_t p = d.photo[size_t(a.y + y) * size_t(d.w) + size_t(a.x + x)];
          master.push_back(p);
          display.push_back(p);
        }
      wave.BuildDistTable();
      wave.Values().Swell = 29;
    }
    PixelRect area;
    WaveAnimation wave;
    std::vector<uint32_t> master, display;
  };
  Alone a(d, left), b(d, right);
  for (int frame = 0; frame < 40; ++frame) {
    set.ComposeFrame();
    for (Alone* m : {&a, &b})
      m->wave.ComposeFrame({m->master.data(), m->area.width, m->area.height, m->area.width},
                           {m->display.data(), m->area.width, m->area.height, m->area.width});
  }
  EXPECT_EQ(set.Clock().Values().Phase, a.wave.Values().Phase);
  int64_t moved = 0;
  for (const Alone* m : {&a, &b}) {
    const PixelRect& r = m->area;
    for (int32_t y = 0; y < r.height; ++y)
      for (int32_t x = 0; x < r.width; ++x) {
        const uint32_t got = d.At(r.x + x, r.y + y);
        ASSERT_EQ(got, m->display[size_t(y) * size_t(r.width) + size_t(x)]) << r.x + x << "," << r.y + y;
        const int32_t sx = int32_t(got >> 16), sy = int32_t(got & 0xFFFF);
        ASSERT_TRUE(r.Contains({sx, sy, 1, 1})) << "pixel from another monitor at " << r.x + x;
        moved += sx != r.x + x;
      }
  }
  EXPECT_GT(moved, 10000);  // the waves did move the picture
  // Outside every monitor (the strip above the left one) stays the photograph.
  for (int32_t x = 0; x < left.width; ++x) EXPECT_EQ(d.At(x, 5), d.photo[size_t(5 * d.w + x)]);
}

// Composed in parallel or one after the other, the frame is the same: overlapping
// waters are drawn in list order on one thread, the later covering the earlier.
TEST(WaterSet, ParallelFramesEqualOneByOneInListOrder) {
  Desk par(600, 200), seq(600, 200);
  const std::vector<PixelRect> areas = {{0, 0, 200, 200}, {200, 0, 200, 200}, {150, 50, 100, 100}, {400, 0, 200, 200}};
  WaterSet set;
  std::vector<std::unique_ptr<Water>> waters, alone;
  for (const PixelRect& r : areas) {
    waters.push_back(WaterOn(par, r));
    alone.push_back(WaterOn(seq, r));
  }
  set.SetWaters(std::move(waters));
  set.SetFrame(par.Frame());
  WaveClock clock;
  for (WaveClock* c : {&set.Clock(), &clock}) c->Values().Swell = 20;
  for (int frame = 0; frame < 30; ++frame) {
    set.ComposeFrame();
    clock.AdvancePhase();
    for (auto& w : alone) {
      w->Follow(clock.Values());
      w->Compose(seq.Frame());
    }
    clock.AdvanceSwell();
  }
  EXPECT_EQ(par.frame, seq.frame);
}

struct Host : WaveHost {
  bool Running() const override { return running; }
  void AfterColumn() override {
    ++columns;
    if (throwAt && columns == throwAt) throw std::runtime_error("ended");
  }
  void AfterFrame() override {
    if (++frames == stopAfter) running = false;
  }
  bool running = true;
  int columns = 0, frames = 0, stopAfter = 3, throwAt = 0;
};

// The loop pauses after each column of the first water only (the others are composed
// meanwhile), after each frame, and a pause that ends the program by unwinding leaves no
// worker drawing.
TEST(WaterSet, RunPausesAfterEachColumnOfTheFirstWaterAndEachFrame) {
  Desk d(300, 100);
  WaterSet set;
  std::vector<std::unique_ptr<Water>> waters;
  waters.push_back(WaterOn(d, {0, 0, 100, 100}));   // 7 columns of 16-pixel blocks
  waters.push_back(WaterOn(d, {100, 0, 200, 100}));  // 14 columns
  set.SetWaters(std::move(waters));
  set.SetFrame(d.Frame());
  Host host;
  set.Run(host);
  EXPECT_EQ(host.frames, 3);
  EXPECT_EQ(host.columns, 3 * ((100 - 1) / kBlockStep + 1));  // 7 columns a frame
  EXPECT_EQ(set.Clock().Values().Phase, 15);

  Host thrower;
  thrower.throwAt = 2;
  EXPECT_THROW(set.Run(thrower), std::runtime_error);
  set.ComposeFrame();  // the workers are free for the next round
}

TEST(Water, APictureOfItsOwnOfTheWrongSizeDrawsNothing) {
  Desk d(64, 64);
  Water w({0, 0, 32, 32}, std::vector<uint32_t>(10, 0));
  EXPECT_EQ(w.Picture().pixels, nullptr);
  w.BuildDistTable();
  w.Compose(d.Frame());
  w.ShowPicture(d.Frame());
  EXPECT_EQ(d.frame, d.photo);
  // A rectangle the frame does not hold draws nothing either.
  Water out({40, 40, 32, 32}, std::vector<uint32_t>(32 * 32, 7));
  out.BuildDistTable();
  out.Compose(d.Frame());
  EXPECT_EQ(d.frame, d.photo);
}

}  // namespace
}  // namespace tessal
