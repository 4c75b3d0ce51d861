/*
 * Checks the dialog's preview, which redraws a paletted picture frame by frame, taking each pixel
 * from a column of the same row that depends on the sine at its distance from the centre.
 * BuildTables comes first and fixes the distances; SetWaveFreq then sets the ripple's frequency.
 * Each accepted DoTessal call steps the phase, refreshes the sines and fills the target, padding
 * included. The tests pin tables, sines and phase to worked numbers, then hold whole frames
 * against SourceColumn.
 */
#include <gtest/gtest.h>

#include <QtCore/QFile>

#include <cmath>
#include <numbers>
#include <random>
#include <span>

#include "core/dialog/dialog_wave.h"
#include "core/pixels/palette_picture.h"

namespace tessal {
namespace {

// Uses EXPECT because a function that returns a value cannot use ASSERT. After a failed decode an
// empty picture goes back, so callers fail on its size instead of reading an empty optional.
PalettePicture BuiltInPicture() {
  QFile f(":/tessal/dialog.gif");
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  auto p = DecodeGif(std::span(reinterpret_cast<const uint8_t*>(bytes.constData()),
                               static_cast<size_t>(bytes.size())));
  EXPECT_TRUE(p.has_value());
  return p ? *p : PalettePicture{};
}

std::vector<uint8_t> RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

TEST(PreviewPicture, BuiltInGifDecodesToIndicesInRowsOf336) {
  const PalettePicture p = BuiltInPicture();
  EXPECT_EQ(p.width, 335);
  EXPECT_EQ(p.height, 143);
  EXPECT_EQ(p.stride, 336);
  EXPECT_EQ(p.palette.size(), 256u);
  ASSERT_EQ(p.indices.size(), 336u * 143u);
  // A landscape, not one flat colour; the padding byte of each row stays 0.
  EXPECT_GT(std::set<uint8_t>(p.indices.begin(), p.indices.end()).size(), 16u);
  for (int y = 0; y < p.height; ++y) EXPECT_EQ(p.indices[y * 336 + 335], 0);
}

TEST(PreviewPicture, DataThatIsNoGifIsRefusedWithAReason) {
  // The signature is right but the data ends three bytes later, so the decoder has to notice the
  // cut, not just check the first letters.
  const uint8_t junk[] = {'G', 'I', 'F', '8', '9', 'a', 1, 2, 3};
  std::string why;
  EXPECT_FALSE(DecodeGif(junk, &why).has_value());
  EXPECT_FALSE(why.empty());
  EXPECT_FALSE(DecodeGif({}, &why).has_value());
}

TEST(PreviewTables, BuiltInPictureSize) {
  DialogPreview p;
  ASSERT_TRUE(p.BuildTables(335, 143));
  EXPECT_EQ(p.CentreX(), 168);
  EXPECT_EQ(p.CentreY(), 72);
  EXPECT_EQ(p.FoldLimit(), 144);
  EXPECT_EQ(p.MaxDist(), 185);
  // Distances serve as indices from 0 to 185, hence 186 entries. The far corner's 183 (√33408 =
  // 182.78) stays inside.
  EXPECT_EQ(p.PreviewSine().size(), 186u);
  EXPECT_EQ(p.PreviewDist(168, 72), 183);
  EXPECT_EQ(p.PreviewDist(32, 28), 43);  // √1808 = 42.52
  EXPECT_EQ(p.PreviewDist(3, 4), 5);
  EXPECT_EQ(p.PreviewDist(1, 1), 1);  // √2 = 1.41
}

TEST(PreviewSine, FirstFrameAtHalfARadianPerUnit) {
  DialogPreview p;
  ASSERT_TRUE(p.BuildTables(335, 143));
  p.SetWaveFreq(0.5f);
  p.StepPhase();
  EXPECT_EQ(p.PreviewPhase(), 1);
  // The values match 15·sin(0.5·(i − phase)), rounded: entry 0 is 15·sin(−0.5) = −7.19, so −7, and
  // entry 4 is 15·sin(1.5) = 14.96, so 15. The zero at i = 1 moves outward as the phase grows.
  const std::vector<int16_t> first(p.PreviewSine().begin(), p.PreviewSine().begin() + 12);
  EXPECT_EQ(first, (std::vector<int16_t>{-7, 0, 7, 13, 15, 14, 9, 2, -5, -11, -15, -14}));
}

TEST(PreviewSine, WaveFreqFromTheRandomNumber) {
  // The range from 0 up to 1 falls into five equal steps: 0.1999999 is still in the first, 0.2
  // opens the second.
  const std::pair<double, float> cases[] = {
      {0.0, 0.3f}, {0.1999999, 0.3f}, {0.2, 0.4f}, {0.5, 0.5f}, {0.7, 0.6f}, {0.9999999, 0.7f}};
  for (const auto& [r, f] : cases) EXPECT_EQ(DialogPreview::WaveFreqFromRandom(r), f) << r;
}

// Worked example: WaveFreq 0.5, phase 10.
TEST(PreviewFrame, WorkedExample) {
  DialogPreview p;
  ASSERT_TRUE(p.BuildTables(335, 143));
  p.SetWaveFreq(0.5f);
  const auto src = RandomBytes(336 * 143, 7);
  std::vector<uint8_t> dst(src.size());
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(p.DoTessal(dst.data(), src.data(), 336, 143));
  ASSERT_EQ(p.PreviewPhase(), 10);
  struct Case {
    int x, y, d, sine, from;
  } const cases[] = {
      {200, 100, 43, -11, 139}, {150, 72, 18, -11, 89}, {3, 72, 165, 13, 10},
      {168, 72, 0, 14, 82},     {335, 0, 182, -14, 277},
  };
  // (200, 100) lies 32 and 28 from the centre, so d is 43, and 15·sin(0.5·(43 − 10)) = −10.7 gives
  // −11. Column 335 is padding, yet it is drawn like the rest.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
    EXPECT_EQ(p.PreviewDist(std::abs(c.x - 168), std::abs(c.y - 72)), c.d);
    EXPECT_EQ(p.PreviewSine()[c.d], c.sine);
    EXPECT_EQ(p.SourceColumn(c.x, c.y), c.from);
    EXPECT_EQ(dst[c.y * 336 + c.x], src[c.y * 336 + c.from]);
  }
}

// Every byte of every frame against the plain per-pixel rule, for each wave frequency,
// on the built-in size and on sizes whose blocks fall into the other cases.
TEST(PreviewFrame, EveryByteFollowsThePlainRule) {
  struct Size {
    double w, h;
    int stride, height;
  } const sizes[] = {{335, 143, 336, 143}, {101, 61, 102, 61}, {64, 30, 64, 30},
                     {200, 141, 200, 141}};
  for (const Size& sz : sizes) {
    for (const float f : {0.3f, 0.4f, 0.5f, 0.6f, 0.7f}) {
      SCOPED_TRACE(testing::Message() << sz.w << "x" << sz.h << " f=" << f);
      DialogPreview p;
      ASSERT_TRUE(p.BuildTables(sz.w, sz.h));
      p.SetWaveFreq(f);
      const auto src = RandomBytes(static_cast<size_t>(sz.stride) * sz.height, 11);
      std::vector<uint8_t> dst(src.size(), 0xEE);
      for (int frame = 0; frame < 40; ++frame) {
        // Must come before the comparison: it moves the phase on, and SourceColumn then answers
        // for the frame just drawn.
        ASSERT_TRUE(p.DoTessal(dst.data(), src.data(), sz.stride, sz.height));
        int wrong = 0;
        for (int y = 0; y < sz.height; ++y)
          for (int x = 0; x < sz.stride; ++x)
            wrong += dst[y * sz.stride + x] != src[y * sz.stride + p.SourceColumn(x, y)];
        ASSERT_EQ(wrong, 0) << "frame " << frame;
      }
    }
  }
}

TEST(PreviewFrame, BuffersTheTablesDoNotCoverAreRefused) {
  DialogPreview p;
  std::vector<uint8_t> dst(336 * 143, 0xAB), src(336 * 143, 1);
  EXPECT_FALSE(p.DoTessal(dst.data(), src.data(), 336, 143));  // no tables yet
  ASSERT_TRUE(p.BuildTables(335, 143));
  p.SetWaveFreq(0.5f);
  std::vector<uint8_t> big(400 * 200, 0xAB), bigSrc(400 * 200, 1);
  EXPECT_FALSE(p.DoTessal(big.data(), bigSrc.data(), 400, 200));
  EXPECT_EQ(std::count(big.begin(), big.end(), 0xAB), 400 * 200);
  // Neither refusal counts as a frame, so the phase has not moved.
  EXPECT_EQ(p.PreviewPhase(), 0);
}

// Up to the 16-bit limit the phase and its sines are the plain formula frame by frame;
// at the limit the counter steps back by a shift of (almost) whole turns.
TEST(PreviewPhase, CountsAsTheFormulaThenStepsBackAtTheLimit) {
  for (const float f : {0.3f, 0.4f, 0.5f, 0.6f, 0.7f}) {
    SCOPED_TRACE(f);
    DialogPreview p;
    ASSERT_TRUE(p.BuildTables(335, 143));
    p.SetWaveFreq(f);
    for (int n = 1; n <= DialogPreview::kPhaseLimit; ++n) {
      p.StepPhase();
      ASSERT_EQ(p.PreviewPhase(), n);
      // The whole table is compared only at every 997th phase and at the last three up to the
      // limit, which keeps the long loop cheap.
      if (n % 997 == 0 || n > DialogPreview::kPhaseLimit - 3) {
        for (int i = 0; i <= p.MaxDist(); ++i)
          ASSERT_EQ(p.PreviewSine()[i], DialogPreview::SineEntry(i, n, f)) << n << " " << i;
      }
    }
    const int shift = p.WrapShift();
    p.StepPhase();
    EXPECT_EQ(p.PreviewPhase(), DialogPreview::kPhaseLimit + 1 - shift);
    EXPECT_GE(p.PreviewPhase(), 1);
    // shift·f misses a whole number of turns by less than 0.001 radian. At amplitude 15 that moves
    // a sine by under 0.015, so an entry changes only when it lies next to a rounding edge, and
    // then by one.
    EXPECT_LT(std::fabs(std::remainder(shift * double{f}, 2 * std::numbers::pi)), 1e-3);
    // The wrapped table is the formula's at the new phase, and at most one step off the
    // formula continued past the limit in a few entries.
    int off = 0;
    for (int i = 0; i <= p.MaxDist(); ++i) {
      EXPECT_EQ(p.PreviewSine()[i], DialogPreview::SineEntry(i, p.PreviewPhase(), f));
      const int wide = DialogPreview::SineEntry(i, DialogPreview::kPhaseLimit + 1, f);
      EXPECT_LE(std::abs(p.PreviewSine()[i] - wide), 1);
      off += p.PreviewSine()[i] != wide;
    }
    EXPECT_LE(off, 3);
  }
}

}  // namespace
}  // namespace tessal
