#pragma once
// FaceSlicer, FaceGradient: the face arithmetic of the push button (Tessal.Command): the eight
// frame slices (computed in twips, the edge lengths held in 16 bits), the gradient colours and
// rows, and the caption's place.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/pixels/pixel_rect.h"

namespace tessal {

// Twips per pixel for a logical resolution (15 at 96 dots per inch).
double TwipsPerPixel(double logicalDpi);

// The face pictures: 64 x 25 pixels, of which the outer 4 are the frame.
inline constexpr int kFacePictureWidth = 64;
inline constexpr int kFacePictureHeight = 25;

struct FaceSlice {
  PixelRect dest;    // on the control, pixels
  PixelRect source;  // in the picture, pixels
};

// Keeps the stretched edge lengths between paints: when W - 120 or H - 120 twips does
// not fit 16 bits, that step is skipped and the old length stays.
class FaceSlicer {
 public:
  // The eight slices in painting order: top-left, top, top-right, right, bottom-right,
  // bottom, bottom-left, left.
  std::array<FaceSlice, 8> Slices(double widthTwips, double heightTwips, double twipsPerPixel);
  int16_t EdgeWidthTwips() const { return edgeW_; }
  int16_t EdgeHeightTwips() const { return edgeH_; }

 private:
  int16_t edgeW_ = 0;
  int16_t edgeH_ = 0;
};

// Three 16-bit channels, the colour byte in the high byte.
struct Colour16 {
  uint16_t red = 0, green = 0, blue = 0;
  friend bool operator==(const Colour16&, const Colour16&) = default;
};

// A colour text ("&HC6C5D7") as the face reads it: the hex number written out again
// without leading zeros, the digit pairs at positions 1, 3 and 5 giving red, green and
// blue, each pair put in the high byte. nullopt when the text is no hex number.
std::optional<Colour16> ColourTextChannels(std::string_view text);

inline constexpr std::string_view kFaceLightColour = "&HFFFFFF";
inline constexpr std::string_view kFaceShadeColour = "&HC6C5D7";

struct FaceGradient {
  Colour16 top, bottom;
};
// White to lavender, or lavender to white when inverted.
std::optional<FaceGradient> FaceGradientColours(bool invert);

struct Rgb8 {
  uint8_t red = 0, green = 0, blue = 0;
  friend bool operator==(const Rgb8&, const Rgb8&) = default;
};
// The colour of `row` in a vertical gradient from `top` at row 0 to `bottom` at
// `lastRow` (rows past either end take the end's colour).
Rgb8 GradientRow(const Colour16& top, const Colour16& bottom, int row, int lastRow);

// The caption label's height and its top on a control `heightTwips` high (10 twips
// above the true centre).
inline constexpr double kCaptionHeightTwips = 195;
double CaptionTopTwips(double heightTwips);

}  // namespace tessal
