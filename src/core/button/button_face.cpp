/*
 * Works out the push button's face without drawing it: where the frame slices go, the colours of
 * the gradient rows and the caption's place. Lengths stay in twips until each slice is turned into
 * pixels. Colour texts become 16-bit channels, which are ordered into a top and a bottom and then
 * blended into 8-bit rows. FaceSlicer alone holds state, so one instance has to serve all paints
 * of a control.
 */
#include "core/button/button_face.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/text/numbers.h"

namespace tessal {

double TwipsPerPixel(double logicalDpi) {
  // The negated test also sends NaN to the 96 DPI value.
  if (!(logicalDpi > 0)) return 15.0;
  return 1440.0 / logicalDpi;
}

namespace {

constexpr int kBorder = 4;                                    // pixels of frame
constexpr int kSourceEdgeW = kFacePictureWidth - 2 * kBorder;   // 56
constexpr int kSourceEdgeH = kFacePictureHeight - 2 * kBorder;  // 17
constexpr int kSourceFarX = kFacePictureWidth - kBorder;        // 60
constexpr int kSourceFarY = kFacePictureHeight - kBorder;       // 21

int ToPixels(double twips, double tpp) {
  return static_cast<int>(RoundHalfEven(twips / tpp));
}

}  // namespace

std::array<FaceSlice, 8> FaceSlicer::Slices(double widthTwips, double heightTwips,
                                             double twipsPerPixel) {
  const double tpp = twipsPerPixel > 0 ? twipsPerPixel : 15.0;
  const double b = kBorder * tpp;  // 60 twips at 96 DPI
  // W - 120 and H - 120 are kept in 16 bits; a value that does not fit leaves the
  // length of the previous paint.
  if (auto w = ToInteger(widthTwips - 2 * b)) edgeW_ = *w;
  // Each length is tested alone, so one can be renewed while the other stays old.
  if (auto h = ToInteger(heightTwips - 2 * b)) edgeH_ = *h;

  auto rect = [tpp](double x, double y, double w, double h) {
    return PixelRect{ToPixels(x, tpp), ToPixels(y, tpp), ToPixels(w, tpp), ToPixels(h, tpp)};
  };
  // Taken from the real size, not from the held lengths, so the far corners follow the control
  // even when an edge kept its old length. At 15 twips per pixel a width of 1215 gives farX 1155,
  // pixel 77, which is the 4 border pixels plus 73 of edge.
  const double farX = widthTwips - b;
  const double farY = heightTwips - b;
  const double ew = edgeW_;
  const double eh = edgeH_;
  return {{
      {rect(0, 0, b, b), {0, 0, kBorder, kBorder}},
      {rect(b, 0, ew, b), {kBorder, 0, kSourceEdgeW, kBorder}},
      {rect(farX, 0, b, b), {kSourceFarX, 0, kBorder, kBorder}},
      {rect(farX, b, b, eh), {kSourceFarX, kBorder, kBorder, kSourceEdgeH}},
      {rect(farX, farY, b, b), {kSourceFarX, kSourceFarY, kBorder, kBorder}},
      {rect(b, farY, ew, b), {kBorder, kSourceFarY, kSourceEdgeW, kBorder}},
      {rect(0, farY, b, b), {0, kSourceFarY, kBorder, kBorder}},
      {rect(0, b, b, eh), {0, kBorder, kBorder, kSourceEdgeH}},
  }};
}

std::optional<Colour16> ColourTextChannels(std::string_view text) {
  // "&H" followed by hex digits, as the colour constants are written.
  if (text.size() < 3 || text[0] != '&' || (text[1] != 'H' && text[1] != 'h')) return std::nullopt;
  uint64_t value = 0;
  for (char c : text.substr(2)) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    value = value * 16 + static_cast<uint64_t>(d);
    // Tested after each digit, so the 64-bit value cannot wrap however long the text is.
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  char buf[16];
  // Dropping the leading zeros moves the pairs: "&H0000FF" becomes "FF", which gives red FF and
  // leaves green and blue at 0.
  std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(value));
  const std::string digits = buf;
  // A pair past the end of the digits is empty: only its "00" remains.
  auto channel = [&digits](size_t pos) -> uint16_t {
    std::string pair = pos < digits.size() ? digits.substr(pos, 2) : std::string();
    unsigned v = 0;
    // The digits were written in capitals, so anything above '9' is A to F. A lone last digit
    // counts as a low half: "F" is 15.
    for (char c : pair) v = v * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : c - 'A' + 10);
    return static_cast<uint16_t>(v << 8);
  };
  return Colour16{channel(0), channel(2), channel(4)};
}

std::optional<FaceGradient> FaceGradientColours(bool invert) {
  auto light = ColourTextChannels(kFaceLightColour);
  auto shade = ColourTextChannels(kFaceShadeColour);
  if (!light || !shade) return std::nullopt;
  if (invert) return FaceGradient{*shade, *light};
  return FaceGradient{*light, *shade};
}

Rgb8 GradientRow(const Colour16& top, const Colour16& bottom, int row, int lastRow) {
  double t = 0;
  // With lastRow 0 the division is skipped and the row takes the top colour.
  if (lastRow > 0) t = static_cast<double>(row) / lastRow;
  if (t < 0) t = 0;
  if (t > 1) t = 1;
  auto mix = [t](uint16_t a, uint16_t b) {
    const double v = a + (static_cast<double>(b) - a) * t;
    // Halfway from FF00 to C600, v is 57984, or 226.5 after the division, and rounds to 227. A
    // channel close to FFFF would round to 256, hence the cap.
    return static_cast<uint8_t>(std::lround(v / 256.0) > 255 ? 255 : std::lround(v / 256.0));
  };
  return Rgb8{mix(top.red, bottom.red), mix(top.green, bottom.green), mix(top.blue, bottom.blue)};
}

// A height of 375 twips gives 80, where the exact centre would be 90; below 215 the top is
// negative.
double CaptionTopTwips(double heightTwips) {
  return (heightTwips - kCaptionHeightTwips - 20.0) / 2.0;
}

}  // namespace tessal
