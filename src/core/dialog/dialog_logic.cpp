/*
 * Holds the settings dialog's calculations: its placement, background rows and tile points, and
 * the way between the settings record and the controls. LoadValues turns the record into starting
 * values; SaveSettings takes the slider and repeat text back, updates the record and writes the
 * file. Its error code then feeds the two failure messages.
 */
#include "core/dialog/dialog_logic.h"

#include <cmath>
#include <cstring>

#include "core/text/numbers.h"
#include "core/settings/settings_file.h"
#include "platform/file_store.h"

namespace tessal {

FormPlacement PlaceForm(int backWidthPx, int backHeightPx, double twipsPerPixelX,
                        double twipsPerPixelY, double screenWidthTwips, double screenHeightTwips,
                        int frameAcrossPx, int frameDownPx) {
  FormPlacement p;
  p.width = (backWidthPx + frameAcrossPx) * twipsPerPixelX;
  p.height = (backHeightPx + frameDownPx) * twipsPerPixelY;
  p.left = (screenWidthTwips - p.width) / 2;
  // On a screen 16200 twips high, a picture of 300 pixels plus a frame of 27 at 15 twips each is
  // 4905 high and starts at 3765. A form larger than the screen gets a negative place.
  p.top = (screenHeightTwips - p.height) / 3;
  return p;
}

std::vector<RowColour> GradientRows(double scaleHeight) {
  std::vector<RowColour> rows;
  // Scales the rows to about half a sine wave, dark at both ends and brightest in the middle: with
  // a height of 100, row 50 is 220, 220, 250.
  const double a = scaleHeight / 3.142;
  const auto n = ToInteger(scaleHeight);
  if (!n || *n < 0) return rows;
  rows.reserve(static_cast<size_t>(*n) + 1);
  for (int i = 0; i <= *n; ++i) {
    // 3.142 is slightly more than pi, so the sine can dip below zero at the last row; fabs keeps
    // the colour from going negative.
    const auto b = static_cast<int>(RoundHalfEven(std::fabs(220 * std::sin(i / a))));
    rows.push_back({b, b, b + 30});
  }
  return rows;
}

std::vector<TilePoint> TilePositions(int stripWidth, int stripHeight, int targetWidth,
                                     int targetHeight) {
  std::vector<TilePoint> points;
  // A strip of no size would never pass the edge.
  if (stripWidth <= 0 || stripHeight <= 0) return points;
  for (int x = 0;; x += stripWidth) {
    for (int y = 0;; y += stripHeight) {
      points.push_back({x, y});
      // Tested after the point is stored: a strip 10 high on a target of 20 gives y 0, 10, 20 and
      // 30.
      if (y > targetHeight) break;
    }
    if (x > targetWidth) break;
  }
  return points;
}

DialogValues LoadValues(const SettingsRecord& s) {
  DialogValues v;
  // A MaxSwell of 60 leaves the slider at 20 while the label still shows 60.
  if (s.MaxSwell >= kSwellMin && s.MaxSwell <= kSwellMax) v.slider = s.MaxSwell;
  v.maxLabel = std::to_string(s.MaxSwell);
  if (s.BgmKind >= 0 && s.BgmKind < kMusicKinds) v.selectedMark = s.BgmKind;
  v.repeatText = FormatHash2(s.BgmRepeat);
  // The whole disc (0, shown empty) and tracks 1 to 30, each once.
  for (int i = 0; i <= 30; ++i) v.repeatList.push_back(FormatHash2(i));
  v.fileLabel = s.BgmFile;
  return v;
}

int16_t RepeatFromText(std::string_view text, int16_t current) {
  // "2.5" gives 2, "abc" gives 0, and "40000" leaves the current value.
  const auto number = ParseDecimal(NarrowFullWidth(text));
  if (!number) return 0;
  const auto fitted = ToInteger(*number);
  return fitted ? *fitted : current;
}

namespace {

// The reason in words: the file store's own refusals, else the system's text.
std::string ErrorText(int error) {
  // A null from the file store means the code is not one of its own, so it is read as an errno.
  const char* own = FileStoreErrorText(error);
  return own ? own : std::strerror(error);
}

}  // namespace

int SaveSettings(TessalB& b, int sliderValue, std::string_view repeatText) {
  SettingsRecord& s = b.Settings();
  // The record is updated before the write, which reads it below, and keeps the new value even if
  // the write fails.
  s.BgmRepeat = RepeatFromText(repeatText, s.BgmRepeat);
  // One write of the file for all four keys.
  return b.PutIniEntries(kSection,
                         {{kKeyMaxSwell, WriteNumberText(sliderValue)},
                          {kKeyBgmKind, WriteNumberText(s.BgmKind)},
                          {kKeyBgmRepeat, WriteNumberText(s.BgmRepeat)},
                          {kKeyBgmFile, s.BgmFile, true}},
                         b.SettingsPath());
}

std::string SaveFailureMessage(int error) {
  return std::string("設定を保存できませんでした。\n") + ErrorText(error);
}

std::string SaveFailureLine(const std::string& settingsPath, int error) {
  return "tessal: cannot save the settings to " + settingsPath + ": " + ErrorText(error) +
         "\n";
}

}  // namespace tessal
