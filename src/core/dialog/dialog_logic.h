#pragma once
// The settings dialog's arithmetic and its save, free of Qt: the form's size and place,
// the background gradient, the texture tiling, the values the controls start with and
// SaveSettings.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/settings_record.h"

namespace tessal {

class TessalB;

// The first thing the dialog's load does, since the controls are laid out inside the
// form: the form's size from the background picture's size in pixels plus the window
// frame, and its place, centred across with one third of the free height above. All in
// twips (1/1440 inch). The frame is the window manager's where it states one; the
// Windows frame (8 across, 27 down) otherwise.
struct FormPlacement {
  double width = 0, height = 0, left = 0, top = 0;
};
inline constexpr int kWindowsFrameAcross = 8;
inline constexpr int kWindowsFrameDown = 27;
FormPlacement PlaceForm(int backWidthPx, int backHeightPx, double twipsPerPixelX,
                        double twipsPerPixelY, double screenWidthTwips, double screenHeightTwips,
                        int frameAcrossPx = kWindowsFrameAcross, int frameDownPx = kWindowsFrameDown);

// The background band: row i has red b, green b, blue b + 30 with
// b = round(|220 × sin(i / (scaleHeight / 3.142))|); rows 0 to round(scaleHeight).
struct RowColour {
  int r = 0, g = 0, b = 0;
  friend bool operator==(const RowColour&, const RowColour&) = default;
};
std::vector<RowColour> GradientRows(double scaleHeight);

// Where TileTexture puts the strip on a target: each loop draws once more after its
// position has passed the edge.
struct TilePoint {
  int x = 0, y = 0;
  friend bool operator==(const TilePoint&, const TilePoint&) = default;
};
std::vector<TilePoint> TilePositions(int stripWidth, int stripHeight, int targetWidth,
                                     int targetHeight);

// The slider's range.
inline constexpr int kSwellMin = 20;
inline constexpr int kSwellMax = 50;

// What the dialog's load puts into the controls from the settings: the swell slider and
// its label, the music kind's mark, the CD track list and the sound file's name.
struct DialogValues {
  int slider = kSwellMin;          // stays at its design value when MaxSwell is outside the range
  std::string maxLabel;            // MaxSwell in decimal, no leading blank
  int selectedMark = -1;           // the option mark shown selected, -1 for none
  std::string repeatText;          // BgmRepeat with "##"
  std::vector<std::string> repeatList;
  std::string fileLabel;           // BgmFile
};
DialogValues LoadValues(const SettingsRecord& s);

// BgmRepeat from the repeat box's text (full-width digits read as digits): a number
// rounds half to even; a text that is not
// a number (the empty text included) gives 0; a number too large for 16 bits keeps the
// current value.
int16_t RepeatFromText(std::string_view text, int16_t current);

// The four keys, in order: the slider's value, BgmKind, BgmRepeat (taken from the
// repeat text first) and BgmFile, in one write of the file. MaxSwell itself is not
// changed. The result is 0, or the errno (or file store error) of the failure.
int SaveSettings(TessalB& b, int sliderValue, std::string_view repeatText);

// What a failed save tells the user: the message box text, in the dialog's language,
// and the one line for standard error.
std::string SaveFailureMessage(int error);
std::string SaveFailureLine(const std::string& settingsPath, int error);

}  // namespace tessal
