// The painted face: frame slices traced back to the picture, the middle gradient, the
// caption's place, and the slice arithmetic's 16-bit limits.
#include <gtest/gtest.h>

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include "button_fixture.h"
#include "core/button/button_face.h"

namespace tessal {
namespace {

using test::ButtonHost;
using test::TraceFace;
using test::TraceX;
using test::TraceY;

TEST(FaceColours, ColourTextsGiveHighByteChannels) {
  EXPECT_EQ(ColourTextChannels("&HFFFFFF"), (Colour16{0xFF00, 0xFF00, 0xFF00}));
  EXPECT_EQ(ColourTextChannels("&HC6C5D7"), (Colour16{0xC600, 0xC500, 0xD700}));
  // Leading zeros are dropped before the pairs are cut, so the pairs shift.
  EXPECT_EQ(ColourTextChannels("&H00C5D7"), (Colour16{0xC500, 0xD700, 0}));
  EXPECT_EQ(ColourTextChannels("&HABC"), (Colour16{0xAB00, 0x0C00, 0}));
  EXPECT_FALSE(ColourTextChannels("C6C5D7"));
  EXPECT_FALSE(ColourTextChannels("&HXYZ"));
}

TEST(FaceSlicer, EdgesStretchOrSqueezeAndKeepOldLengthsPastSixteenBits) {
  struct Case {
    int w, h, edgeW, edgeH;
  };
  for (Case c : {Case{81, 25, 73, 17}, Case{37, 21, 29, 13}, Case{64, 25, 56, 17}}) {
    FaceSlicer s;
    auto slices = s.Slices(c.w * 15.0, c.h * 15.0, 15.0);
    EXPECT_EQ(slices[1].dest, (PixelRect{4, 0, c.edgeW, 4})) << c.w;
    EXPECT_EQ(slices[3].dest, (PixelRect{c.w - 4, 4, 4, c.edgeH})) << c.w;
    EXPECT_EQ(slices[4].dest, (PixelRect{c.w - 4, c.h - 4, 4, 4})) << c.w;
    EXPECT_EQ(slices[5].dest, (PixelRect{4, c.h - 4, c.edgeW, 4})) << c.w;
    EXPECT_EQ(slices[7].dest, (PixelRect{0, 4, 4, c.edgeH})) << c.w;
    EXPECT_EQ(slices[1].source, (PixelRect{4, 0, 56, 4}));
    EXPECT_EQ(slices[4].source, (PixelRect{60, 21, 4, 4}));
  }
  FaceSlicer s;
  s.Slices(1215, 375, 15);
  // 32887 - 120 still fits 16 bits; 33000 - 120 does not: the old length stays while
  // the corners move with the new size.
  auto fits = s.Slices(32887, 375, 15);
  EXPECT_EQ(s.EdgeWidthTwips(), 32767);
  auto big = s.Slices(33000, 40000, 15);
  EXPECT_EQ(s.EdgeWidthTwips(), 32767);
  EXPECT_EQ(s.EdgeHeightTwips(), 255);
  EXPECT_EQ(big[1].dest.width, fits[1].dest.width);
  EXPECT_EQ(big[2].dest.x, (33000 - 60) / 15);
  EXPECT_EQ(big[3].dest.height, 17);
}

TEST(FaceSlicer, CaptionSitsTenTwipsAboveCentre) {
  EXPECT_DOUBLE_EQ(CaptionTopTwips(375), 80);
  EXPECT_DOUBLE_EQ(CaptionTopTwips(315), 50);
}

// Which slice of the picture a surface pixel must come from, for a W x H face.
PixelRect ExpectedSource(int x, int y, int w, int h) {
  const int col = x < 4 ? 0 : (x >= w - 4 ? 2 : 1);
  const int row = y < 4 ? 0 : (y >= h - 4 ? 2 : 1);
  const int sx[] = {0, 4, 60}, sw[] = {4, 56, 4};
  const int sy[] = {0, 4, 21}, sh[] = {4, 17, 4};
  return {sx[col], sy[row], sw[col], sh[row]};
}

void CheckFace(int w, int h) {
  SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
  ButtonHost host(w, h);
  host.RestoreAndInitialize();
  Command& b = *host.button;
  const QImage& img = b.Surface();
  ASSERT_EQ(img.size(), QSize(w, h));
  ASSERT_EQ(b.ShownFace(), CommandFace::Normal);

  // Every frame pixel comes from the matching slice of the Normal picture; corners are
  // copied one to one.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool frame = x < 4 || y < 4 || x >= w - 4 || y >= h - 4;
      if (!frame) continue;
      const QRgb p = img.pixel(x, y);
      ASSERT_EQ(TraceFace(p), 0) << x << "," << y;
      const PixelRect s = ExpectedSource(x, y, w, h);
      ASSERT_GE(TraceX(p), s.x) << x << "," << y;
      ASSERT_LT(TraceX(p), s.x + s.width) << x << "," << y;
      ASSERT_GE(TraceY(p), s.y) << x << "," << y;
      ASSERT_LT(TraceY(p), s.y + s.height) << x << "," << y;
      const bool cornerX = x < 4 || x >= w - 4, cornerY = y < 4 || y >= h - 4;
      if (cornerX) {
        ASSERT_EQ(TraceX(p), x < 4 ? x : 64 - (w - x)) << x << "," << y;
      }
      if (cornerY) {
        ASSERT_EQ(TraceY(p), y < 4 ? y : 25 - (h - y)) << x << "," << y;
      }
    }
  }
  // The stretched or squeezed top edge runs over the whole source edge, left to right.
  int last = -1;
  for (int x = 4; x < w - 4; ++x) {
    const int sx = TraceX(img.pixel(x, 1));
    EXPECT_GE(sx, last);
    last = sx;
  }
  EXPECT_EQ(TraceX(img.pixel(4, 1)), 4);
  EXPECT_EQ(TraceX(img.pixel(w - 5, 1)), 59);
  EXPECT_EQ(TraceY(img.pixel(1, 4)), 4);
  EXPECT_EQ(TraceY(img.pixel(1, h - 5)), 20);

  // The middle: a vertical gradient, white at row 0 to (198, 197, 215) at the last row.
  auto expected = [h](int y, int from, int to) { return from + (to - from) * double(y) / (h - 1); };
  for (int y = 4; y < h - 4; ++y) {
    for (int x : {4, w / 2, w - 5}) {
      const QRgb p = img.pixel(x, y);
      EXPECT_NEAR(qRed(p), expected(y, 255, 198), 1.0) << y;
      EXPECT_NEAR(qGreen(p), expected(y, 255, 197), 1.0) << y;
      EXPECT_NEAR(qBlue(p), expected(y, 255, 215), 1.0) << y;
    }
  }

  // Hot: lavender at the top shading to white.
  host.PointerInside();
  b.setFocusPolicy(Qt::NoFocus);
  QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(25, 35), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(&b, &move);
  ASSERT_EQ(b.Mode(), CommandMode::Hot);
  ASSERT_EQ(b.ShownFace(), CommandFace::HighLight);
  const QImage& hot = b.Surface();
  for (int y = 4; y < h - 4; ++y) {
    EXPECT_NEAR(qRed(hot.pixel(w / 2, y)), expected(y, 198, 255), 1.0) << y;
    EXPECT_NEAR(qBlue(hot.pixel(w / 2, y)), expected(y, 215, 255), 1.0) << y;
  }
  EXPECT_EQ(TraceFace(hot.pixel(0, 0)), 1);
}

TEST(CommandFace, PaintedFaceAt81x25) {
  CheckFace(81, 25);
}
TEST(CommandFace, PaintedFaceAt37x21) {
  CheckFace(37, 21);
}

TEST(CommandFace, CaptionPlacedAndSizedOnEveryPaint) {
  for (auto [h, top] : {std::pair{25, 5}, std::pair{21, 3}}) {
    ButtonHost host(81, h);
    host.RestoreAndInitialize();
    QLabel* label = host.button->CaptionLabel();
    EXPECT_EQ(label->geometry(), QRect(0, top, 81, 13)) << h;
    host.button->resize(120, h);
    EXPECT_EQ(label->geometry(), QRect(0, top, 120, 13)) << h;
  }
}

TEST(CommandFace, ResizeRepaintsNormalOrDisableWithoutChangingMode) {
  ButtonHost host;
  host.RestoreAndInitialize();
  Command& b = *host.button;
  host.FocusIn();
  ASSERT_EQ(b.Mode(), CommandMode::Focused);
  ASSERT_EQ(b.ShownFace(), CommandFace::Selected);
  b.resize(90, 25);
  EXPECT_EQ(b.ShownFace(), CommandFace::Normal);
  EXPECT_EQ(b.Mode(), CommandMode::Focused);
  EXPECT_EQ(b.Surface().size(), QSize(90, 25));
  b.SetEnabled(false);
  b.resize(70, 25);
  EXPECT_EQ(b.ShownFace(), CommandFace::Disable);
  EXPECT_EQ(TraceFace(b.Surface().pixel(0, 0)), 3);
  EXPECT_FALSE(b.CaptionLabel()->isEnabled());
  EXPECT_EQ(b.Mode(), CommandMode::Focused);
}

// The built-in pictures, once present, are 64 x 25 and HighLightSelect repeats HighLight.
TEST(CommandFace, BuiltInPictures) {
  test::FakePointer pointer;
  test::FakeSite site;
  Command b(nullptr, pointer, site);
  if (b.FacePicture(CommandFace::Normal).isNull()) GTEST_SKIP() << "face pictures not built in yet";
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(b.FacePicture(static_cast<CommandFace>(i)).size(), QSize(64, 25)) << i;
  EXPECT_EQ(b.FacePicture(CommandFace::HighLightSelect), b.FacePicture(CommandFace::HighLight));
}

}  // namespace
}  // namespace tessal

namespace tessal {
namespace {

// Below 8 pixels the stretched edges get no room; the corners still land and nothing
// is drawn outside the surface.
TEST(CommandFace, TinyAndEmptyButtonsPaintSafely) {
  for (auto [w, h] : {std::pair{5, 5}, std::pair{8, 8}, std::pair{0, 0}}) {
    test::ButtonHost host(w, h);
    host.RestoreAndInitialize();
    EXPECT_EQ(host.button->ShownFace(), CommandFace::Normal) << w;
    EXPECT_EQ(host.button->Surface().size(), QSize(w, h)) << w;
    if (w) {
      EXPECT_EQ(test::TraceX(host.button->Surface().pixel(0, 0)), 0);
    }
  }
}

}  // namespace
}  // namespace tessal
