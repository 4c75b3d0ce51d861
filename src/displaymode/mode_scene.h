#pragma once
// What the display mode draws at one window size: the photograph fitted to the window
// (Master), the surface the frames are composed on (Display) and a water on each
// monitor the window shows (one for a window of its own, one per monitor on the root).

#include <QtGui/QImage>

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/landscape.h"
#include "core/wave/water_set.h"
#include "core/wave/wave_loop.h"

namespace tessal {

// The photograph at the window's size: as it is when the sizes agree, scaled otherwise
// (a preview pane shows the whole desktop, small); white when there is none.
QImage PhotoForSize(const QImage& photo, QSize size);

// True when the picture is missing or one colour all over: a screen the daemon has
// already blanked, with nothing for the waves to move.
bool IsBlank(const QImage& photo);

class ModeScene {
 public:
  // Builds the surfaces for `size` and a water with its own distance table on each of
  // `monitors` (the whole size when empty); the wave values carry over from `previous`
  // when given, so a resize does not restart the swell, and at the same size so does
  // what Display shows. Display lives in `displayMemory` when given (width x height
  // pixels, rows packed; not owned), such as memory the X server shares.
  ModeScene(const QImage& photo, QSize size, const WaveSettings& settings,
            const ModeScene* previous = nullptr, uint32_t* displayMemory = nullptr,
            const std::vector<PixelRect>& monitors = {});

  // One frame, composed on Display.
  void ComposeFrame();

  const QImage& Display() const { return display_; }
  // The first monitor's wave.
  const WaveAnimation& Animation() const { return waters_->Waters().front()->Wave(); }
  const WaterSet& Waters() const { return *waters_; }
  QSize Size() const { return display_.size(); }

 private:
  QImage master_;
  QImage display_;
  std::unique_ptr<WaterSet> waters_;
};

// The wave settings of the saver from the loaded settings: SwellHold scaled by 500 in
// 16-bit arithmetic as the saver window does (kept as it was when that overflows).
WaveSettings WaveSettingsFrom(int16_t maxSwell, int16_t phaseStep, int16_t swellHold);

}  // namespace tessal
