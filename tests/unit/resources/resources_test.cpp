// The built-in pictures as the program finds them in its resources: the formats and
// sizes the dialog, the preview and the button rely on.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtGui/QImage>

#include <cstdint>
#include <cstring>
#include <string>

#include "pictures.h"

namespace {

using namespace tessal::pictures;

// A missing resource gives an empty array, which the size assertions in the callers turn into a
// failure before any byte is read.
QByteArray Load(const char* path) {
  QFile f(QString::fromLatin1(path));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

// Each byte goes through uint8_t first because char may be signed, and 0xFF would otherwise widen
// to -1 and set all the high bits. The bytes 4F 01 give 0x014F = 335.
unsigned Le16(const QByteArray& b, int at) {
  return static_cast<uint8_t>(b[at]) | static_cast<unsigned>(static_cast<uint8_t>(b[at + 1])) << 8;
}
uint32_t Le32(const QByteArray& b, int at) { return Le16(b, at) | uint32_t{Le16(b, at + 2)} << 16; }
// JPEG stores its numbers high byte first: 00 98 gives 152.
unsigned Be16(const QByteArray& b, int at) {
  return static_cast<unsigned>(static_cast<uint8_t>(b[at])) << 8 | static_cast<uint8_t>(b[at + 1]);
}
unsigned Byte(const QByteArray& b, int at) { return static_cast<uint8_t>(b[at]); }

struct BmpCase {
  const char* path;
  int width, height;
};

class BitmapTest : public ::testing::TestWithParam<BmpCase> {};

TEST_P(BitmapTest, IsUncompressed24BitOfItsSize) {
  const BmpCase c = GetParam();
  const QByteArray b = Load(c.path);
  // 54 bytes are the 14-byte file header plus the 40-byte info header, so the fixed offsets read
  // below stay inside the data.
  ASSERT_GE(b.size(), 54) << c.path;
  EXPECT_EQ(b.left(2), "BM");
  EXPECT_EQ(Le32(b, 2), static_cast<uint32_t>(b.size()));
  EXPECT_EQ(Le32(b, 14), 40u) << "BITMAPINFOHEADER";
  EXPECT_EQ(static_cast<int32_t>(Le32(b, 18)), c.width);
  // A negative height is legal in a BMP and means that the rows run from top to bottom, so only
  // the magnitude is compared.
  EXPECT_EQ(std::abs(static_cast<int32_t>(Le32(b, 22))), c.height);
  EXPECT_EQ(Le16(b, 26), 1u) << "planes";
  EXPECT_EQ(Le16(b, 28), 24u) << "bits per pixel";
  EXPECT_EQ(Le32(b, 30), 0u) << "compression";
  // BMP rows are padded to a multiple of four bytes: 579 pixels take 1737 bytes, stored as 1740.
  // The 12 and 64 pixel widths give 36 and 192 and need no padding.
  const int rowBytes = (c.width * 3 + 3) / 4 * 4;
  EXPECT_EQ(b.size() - static_cast<int>(Le32(b, 10)), rowBytes * c.height) << "no palette, no gaps";
  const QImage img(QString::fromLatin1(c.path));
  EXPECT_EQ(img.size(), QSize(c.width, c.height));
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, BitmapTest,
    ::testing::Values(BmpCase{kTextureStrip, 579, 21}, BmpCase{kOptionOn, 12, 12},
                      BmpCase{kOptionOff, 12, 12}, BmpCase{kFaceNormal, 64, 25},
                      BmpCase{kFaceHighlight, 64, 25}, BmpCase{kFacePressed, 64, 25},
                      BmpCase{kFaceSelected, 64, 25}, BmpCase{kFaceHighlightSelect, 64, 25},
                      BmpCase{kFaceDisable, 64, 25}));

TEST(PreviewStill, IsBaselineJfifWithThreeComponents) {
  const QByteArray b = Load(kPreviewStill);
  ASSERT_GT(b.size(), 4);
  ASSERT_EQ(Be16(b, 0), 0xFFD8u) << "start of image";
  bool jfif = false, sof0 = false;
  int at = 2;
  // Walks the header segments, each made of 0xFF, a marker and a two-byte length. The bound keeps
  // those four bytes readable, and a byte other than 0xFF ends the walk; the flags checked
  // afterwards then show whether the needed segments were met.
  while (at + 4 <= b.size() && Byte(b, at) == 0xFF) {
    const unsigned marker = Byte(b, at + 1);
    const int length = static_cast<int>(Be16(b, at + 2));
    if (marker == 0xE0 && b.mid(at + 4, 5) == QByteArray("JFIF\0", 5)) jfif = true;
    // C4, C8 and CC lie within the range of frame markers but don't start a frame; C4, for one,
    // holds Huffman tables and is normal in a baseline file.
    if (marker >= 0xC1 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
      ADD_FAILURE() << "frame type other than baseline: " << std::hex << marker;
    if (marker == 0xC0) {
      sof0 = true;
      EXPECT_EQ(Byte(b, at + 4), 8u) << "sample precision";
      EXPECT_EQ(Be16(b, at + 5), 112u) << "height";
      EXPECT_EQ(Be16(b, at + 7), 152u) << "width";
      EXPECT_EQ(Byte(b, at + 9), 3u) << "components";
    }
    if (marker == 0xDA) break;  // start of scan: the headers are over
    // The length counts its own two bytes but not the marker's two. A segment of length 16 at
    // offset 2 is thus followed by one at 20.
    at += 2 + length;
  }
  EXPECT_TRUE(jfif);
  EXPECT_TRUE(sof0);
  EXPECT_EQ(QImage(QString::fromLatin1(kPreviewStill)).size(), QSize(152, 112));
}

// The array is borrowed, so it must outlive the decoder that reads through this struct.
struct MemoryReader {
  const QByteArray* bytes;
  int at = 0;
};

// Input callback for giflib, which passes back the pointer given to DGifOpen as UserData. A
// request past the end is cut to what remains, and the short count tells giflib that the data ran
// out.
int ReadGif(GifFileType* gif, GifByteType* out, int n) {
  auto* r = static_cast<MemoryReader*>(gif->UserData);
  const int take = std::min(n, static_cast<int>(r->bytes->size()) - r->at);
  std::memcpy(out, r->bytes->constData() + r->at, static_cast<size_t>(take));
  r->at += take;
  return take;
}

TEST(DialogPicture, IsOnePlainGif87aImageWithA256ColourGlobalTable) {
  const QByteArray b = Load(kDialogPicture);
  // 13 bytes of signature and screen descriptor, 256 * 3 = 768 of colour table and 10 of image
  // descriptor: everything read by fixed offset below.
  ASSERT_GE(b.size(), 13 + 768 + 10);
  EXPECT_EQ(b.left(6), "GIF87a");
  EXPECT_EQ(Le16(b, 6), 335u);
  EXPECT_EQ(Le16(b, 8), 143u);
  // Bit 7 marks a global table, bits 4 to 6 hold the colour depth less one, and the low three bits
  // give the table size as 2^(n+1), so 7 means 256 entries.
  const unsigned packed = Byte(b, 10);
  EXPECT_TRUE(packed & 0x80) << "global colour table";
  EXPECT_EQ(packed >> 4 & 7, 7u) << "8 bits per colour";
  EXPECT_EQ(packed & 7, 7u) << "256 entries";
  EXPECT_EQ(Byte(b, 11), 0u) << "background index";
  // The image descriptor follows the table directly: no extension blocks in 87a.
  const int image = 13 + 768;
  ASSERT_EQ(Byte(b, image), 0x2Cu);
  EXPECT_EQ(Le16(b, image + 1), 0u);
  EXPECT_EQ(Le16(b, image + 3), 0u);
  EXPECT_EQ(Le16(b, image + 5), 335u);
  EXPECT_EQ(Le16(b, image + 7), 143u);
  EXPECT_EQ(Byte(b, image + 9) & 0xC0, 0u) << "no local table, not interlaced";

  // The fixed offsets cover only the headers. Decoding with giflib also proves that the pixel data
  // is sound, and slurping to the end shows that no second image or extension follows.
  MemoryReader reader{&b};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, ReadGif, &error);
  ASSERT_NE(gif, nullptr) << GifErrorString(error);
  ASSERT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
  EXPECT_EQ(gif->ImageCount, 1);
  ASSERT_NE(gif->SColorMap, nullptr);
  EXPECT_EQ(gif->SColorMap->ColorCount, 256);
  EXPECT_EQ(gif->SavedImages[0].ImageDesc.ColorMap, nullptr);
  EXPECT_EQ(gif->SavedImages[0].ExtensionBlockCount, 0);
  EXPECT_EQ(gif->ExtensionBlockCount, 0);
  DGifCloseFile(gif, &error);
}

// What a frame pixel looks like, coarsely: enough to tell the described frames apart.
enum class Tone { Light, DarkBlue, Orange, LightBlue, Grey, Other };

// The first match wins, so the order matters: (60, 80, 200) meets the tests for both DarkBlue and
// LightBlue and counts as DarkBlue. The limits are loose enough to allow slightly different
// shades.
Tone ToneOf(QRgb c) {
  const int r = qRed(c), g = qGreen(c), b = qBlue(c);
  if (r > 225 && g > 225 && b > 225) return Tone::Light;
  if (b > 90 && r < 70 && g < 90) return Tone::DarkBlue;
  if (r > 220 && g > 120 && g < 220 && b < 140) return Tone::Orange;
  if (b > 190 && r < b - 40) return Tone::LightBlue;
  if (std::abs(r - g) < 12 && std::abs(g - b) < 16 && r > 110 && r < 200) return Tone::Grey;
  return Tone::Other;
}

struct FaceCase {
  const char* path;
  Tone rings[3];  // the three outermost pixels half way down the left edge
};

class FaceTest : public ::testing::TestWithParam<FaceCase> {};

// The samples at row 12 and column 32 lie half way along the edges of a 64 x 25 face, clear of the
// rounded corners.
TEST_P(FaceTest, FrameHasTheDescribedRings) {
  const FaceCase c = GetParam();
  const QImage img(QString::fromLatin1(c.path));
  ASSERT_EQ(img.size(), QSize(64, 25));
  for (int ring = 0; ring < 3; ++ring) {
    EXPECT_EQ(ToneOf(img.pixel(ring, 12)), c.rings[ring]) << c.path << " ring " << ring << " left";
    EXPECT_EQ(ToneOf(img.pixel(32, ring)), c.rings[ring]) << c.path << " ring " << ring << " top";
  }
  // Rounded corners: the outline's own corner pixel is left out.
  const int inset = c.rings[1] == Tone::Light ? 2 : 1;
  // The outline is the second ring on most faces, so its corner is pixel (1, 1). The pressed face
  // has two light rings outside it, which moves that corner to (2, 2).
  EXPECT_EQ(ToneOf(img.pixel(inset, inset)), Tone::Light) << c.path;
}

// kFaceHighlightSelect has no case here because the next test holds it to the pixels of
// kFaceHighlight, which is listed.
INSTANTIATE_TEST_SUITE_P(
    Pictures, FaceTest,
    ::testing::Values(FaceCase{kFaceNormal, {Tone::Light, Tone::DarkBlue, Tone::Light}},
                      FaceCase{kFaceHighlight, {Tone::Light, Tone::DarkBlue, Tone::Orange}},
                      FaceCase{kFacePressed, {Tone::Light, Tone::Light, Tone::DarkBlue}},
                      FaceCase{kFaceSelected, {Tone::Light, Tone::DarkBlue, Tone::LightBlue}},
                      FaceCase{kFaceDisable, {Tone::Light, Tone::Grey, Tone::Light}}));

TEST(Faces, HighlightSelectHasExactlyTheHighlightPixels) {
  const QImage highlight(QString::fromLatin1(kFaceHighlight));
  const QImage both(QString::fromLatin1(kFaceHighlightSelect));
  // Two null images would compare equal, so one must be known to have loaded. Converting both to
  // RGB32 keeps a difference in storage format from counting as a difference in pixels.
  ASSERT_FALSE(highlight.isNull());
  EXPECT_EQ(highlight.convertToFormat(QImage::Format_RGB32), both.convertToFormat(QImage::Format_RGB32));
}

TEST(Faces, SelectedBandIsDarkerAlongTheBottom) {
  const QImage img(QString::fromLatin1(kFaceSelected));
  // Rows 2 and 22 are the innermost ring at the top and bottom. Row 24 is the light outer ring,
  // which puts the dark outline on row 23.
  const QRgb top = img.pixel(32, 2), bottom = img.pixel(32, 22);
  EXPECT_LT(qGray(bottom), qGray(top));
  EXPECT_EQ(ToneOf(img.pixel(32, 24 - 1)), Tone::DarkBlue) << "outline along the bottom";
}

TEST(OptionMarks, SelectedIsFilledAndUnselectedIsAnEmptyRing) {
  const QImage on(QString::fromLatin1(kOptionOn)), off(QString::fromLatin1(kOptionOff));
  ASSERT_EQ(on.size(), QSize(12, 12));
  ASSERT_EQ(off.size(), QSize(12, 12));
  // Grey values run from 0 for black to 255 for white. The middle tells the two marks apart, while
  // (1, 6) lies on the ring at the left edge.
  EXPECT_LT(qGray(on.pixel(6, 6)), 120) << "filled middle";
  EXPECT_GT(qGray(off.pixel(6, 6)), 200) << "empty middle";
  EXPECT_LT(qGray(off.pixel(1, 6)), 160) << "ring";
  EXPECT_EQ(on.pixel(0, 0), off.pixel(0, 0)) << "same paper round both";
}

TEST(Pointer, HandIsTranslucentAroundAnOpaqueHotSpot) {
  const QImage hand(QString::fromLatin1(kHandPointer));
  ASSERT_EQ(hand.size(), QSize(32, 32));
  ASSERT_TRUE(hand.hasAlphaChannel());
  // The pixel that does the pointing must belong to the hand itself, so it has to be fully opaque.
  EXPECT_EQ(qAlpha(hand.pixel(kHandHotSpotX, kHandHotSpotY)), 255);
  EXPECT_EQ(qAlpha(hand.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(hand.pixel(31, 0)), 0);
  // The hot spot is the tip: nothing of the hand lies above it.
  for (int y = 0; y < kHandHotSpotY; ++y)
    for (int x = 0; x < 32; ++x) EXPECT_EQ(qAlpha(hand.pixel(x, y)), 0) << x << "," << y;
}

TEST(Icon, BothSizesHaveTransparentCorners) {
  for (auto [path, size] : {std::pair{kIcon, 48}, std::pair{kIcon256, 256}}) {
    const QImage icon(QString::fromLatin1(path));
    ASSERT_EQ(icon.size(), QSize(size, size)) << path;
    EXPECT_TRUE(icon.hasAlphaChannel()) << path;
    // Pixel (0, 0) stands for the corners, and the opaque centre, (24, 24) or (128, 128), rules
    // out a wholly transparent icon.
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << path;
    EXPECT_EQ(qAlpha(icon.pixel(size / 2, size / 2)), 255) << path;
  }
}

}  // namespace
