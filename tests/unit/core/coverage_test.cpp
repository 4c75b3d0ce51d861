// A frame composed into a buffer two frames behind, with the newer frame's pixels copied
// where the composition recorded nothing, is the frame composed over the one before.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/wave/coverage.h"
#include "core/wave/wave_loop.h"
#include "core/wave/wave_variants.h"

namespace tessal {
namespace {

// The runs of uncovered pixels as (y, x, count).
std::vector<std::vector<int32_t>> Gaps(const CoverageMask& m) {
  std::vector<std::vector<int32_t>> out;
  m.ForEachGap([&](int32_t y, int32_t x, int32_t n) { out.push_back({y, x, n}); });
  return out;
}

TEST(CoverageMask, GapsAreWhatNoRectangleCovers) {
  struct Case {
    int32_t w, h;
    std::vector<std::vector<int32_t>> rects;  // x, y, w, h
    std::vector<std::vector<int32_t>> gaps;
  };
  const Case cases[] = {
      {5, 1, {}, {{0, 0, 5}}},
      {130, 1, {{0, 0, 63, 1}, {65, 0, 64, 1}}, {{0, 63, 2}, {0, 129, 1}}},  // across words
      {130, 1, {{64, 0, 64, 1}}, {{0, 0, 64}, {0, 128, 2}}},                 // one whole word
      {70, 2, {{-5, -3, 10, 4}, {60, 1, 100, 9}}, {{0, 5, 65}, {1, 0, 60}}},  // clipped
      {8, 2, {{3, 0, 0, 2}, {0, 0, 8, 2}}, {}},
  };
  for (const Case& c : cases) {
    CoverageMask m;
    m.Reset(c.w, c.h);
    for (const auto& r : c.rects) m.Add(r[0], r[1], r[2], r[3]);
    EXPECT_EQ(Gaps(m), c.gaps) << c.w << "x" << c.h;
  }
  // Against the frame before: only what that one covered.
  CoverageMask now, before;
  now.Reset(100, 2);
  before.Reset(100, 2);
  now.Add(10, 0, 80, 2);
  before.Add(0, 0, 5, 1);
  before.Add(95, 1, 50, 1);
  std::vector<std::vector<int32_t>> gaps;
  now.ForEachGap([&](int32_t y, int32_t x, int32_t n) { gaps.push_back({y, x, n}); }, &before);
  EXPECT_EQ(gaps, (std::vector<std::vector<int32_t>>{{0, 0, 5}, {1, 95, 5}}));
}

class TwoBuffers : public testing::TestWithParam<WaveVariant> {};

INSTANTIATE_TEST_SUITE_P(Runnable, TwoBuffers, testing::ValuesIn(RunnableWaveVariants()),
                         [](const testing::TestParamInfo<WaveVariant>& p) {
                           return std::string(WaveVariantName(p.param));
                         });

// Swells big enough to open gaps between blocks and at the edges, where the frames
// before show through.
TEST_P(TwoBuffers, TakingTurnsGivesTheFramesOfOnePersistentDisplay) {
  struct Case {
    int32_t w, h, swell;
  };
  for (const Case& c : {Case{1920, 1080, 15}, Case{300, 200, 40}, Case{37, 23, 29}}) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " swell " << c.swell);
    const auto n = static_cast<size_t>(c.w) * static_cast<size_t>(c.h);
    std::vector<uint32_t> master(n);
    for (size_t i = 0; i < n; ++i) master[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    const ConstPixelView from{master.data(), c.w, c.h, c.w};
    // One display that every frame draws over, and two buffers taking turns.
    std::vector<uint32_t> persistent(n, 0xFF123456u);
    std::vector<uint32_t> turns[2] = {persistent, persistent};
    WaveAnimation one(c.w, c.h), other(c.w, c.h);
    for (WaveAnimation* w : {&one, &other}) {
      ASSERT_TRUE(w->SetVariant(GetParam()));
      ASSERT_TRUE(w->BuildDistTable());
      w->Settings() = {5, 2, 60};
      w->Values().Swell = c.swell;
      w->Values().Phase = 1060;
    }
    CoverageMask drawn, drawnBefore;
    int64_t leftOver = 0;
    for (int f = 0; f < 12; ++f) {
      one.ComposeFrame(from, PixelView{persistent.data(), c.w, c.h, c.w});
      std::vector<uint32_t>& into = turns[f % 2];
      const std::vector<uint32_t>& newest = turns[(f + 1) % 2];
      drawn.Reset(c.w, c.h);
      other.RecordDrawn(&drawn);
      other.ComposeFrame(from, PixelView{into.data(), c.w, c.h, c.w});
      other.RecordDrawn(nullptr);
      // From the third frame on the buffer holds the frame before the newest, and only
      // what the newest frame drew can differ there.
      drawn.ForEachGap(
          [&](int32_t y, int32_t x, int32_t count) {
            const size_t at =
                static_cast<size_t>(y) * static_cast<size_t>(c.w) + static_cast<size_t>(x);
            for (int32_t i = 0; i < count; ++i) leftOver += into[at + i] != newest[at + i];
            std::memcpy(into.data() + at, newest.data() + at, static_cast<size_t>(count) * 4);
          },
          f >= 2 ? &drawnBefore : nullptr);
      std::swap(drawn, drawnBefore);
      ASSERT_TRUE(into == persistent) << "frame " << f;
    }
    // Else the copies were never needed and the test shows nothing.
    EXPECT_GT(leftOver, 0);
  }
}

}  // namespace
}  // namespace tessal
