#pragma once
// What the display mode draws at one window size: the photograph fitted to the window
// (Master), the surface the frames are composed on (Display) and the wave state.

#include <QtGui/QImage>

#include <cstdint>
#include <memory>

#include "core/wave_loop.h"

namespace tessal {

// The photograph at the window's size: as it is when the sizes agree, scaled otherwise
// (a preview pane shows the whole desktop, small); white when there is none.
QImage PhotoForSize(const QImage& photo, QSize size);

// True when the picture is missing or one colour all over: a screen the daemon has
// already blanked, with nothing for the waves to move.
bool IsBlank(const QImage& photo);

// What the waves move when the photograph is blank: the built-in landscape, filling
// `size` (scaled to cover it, the overflow cut off evenly).
QImage BuiltInPhoto(QSize size);

class ModeScene {
 public:
  // Builds the distance table and the surfaces for `size`; the wave values carry over
  // from `previous` when given, so a resize does not restart the swell. Display lives in
  // `displayMemory` when given (width x height pixels, rows packed; not owned), such as
  // memory the X server shares.
  ModeScene(const QImage& photo, QSize size, const WaveSettings& settings,
            const ModeScene* previous = nullptr, uint32_t* displayMemory = nullptr);

  // One frame, composed on Display.
  void ComposeFrame();

  const QImage& Display() const { return display_; }
  const WaveAnimation& Animation() const { return *animation_; }
  QSize Size() const { return display_.size(); }

 private:
  QImage master_;
  QImage display_;
  std::unique_ptr<WaveAnimation> animation_;
};

// The wave settings of the saver from the loaded settings: SwellHold scaled by 500 in
// 16-bit arithmetic as the saver window does (kept as it was when that overflows).
WaveSettings WaveSettingsFrom(int16_t maxSwell, int16_t phaseStep, int16_t swellHold);

}  // namespace tessal
