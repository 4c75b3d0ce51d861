/*
 * Prepares the images and waters for one window size and composes frames on them. The constructor
 * fits the photograph into master_, from which the waters are made, gives display_ its first
 * picture, and ties the waters to one shared clock. ComposeFrame then leaves the work to the water
 * set. The views handed out are raw pointers into the two images.
 */
#include "displaymode/mode_scene.h"

#include <cstring>

#include "core/saver/saver_session.h"

namespace tessal {

namespace {
PixelView ViewOf(QImage& image) {
  // bits() first detaches an image that shares its pixels, so writing here cannot change another
  // QImage. The view counts its stride in pixels: 400 bytes a line become 100.
  return PixelView{reinterpret_cast<uint32_t*>(image.bits()), image.width(), image.height(),
                   image.bytesPerLine() / 4};
}
}  // namespace

QImage PhotoForSize(const QImage& photo, QSize size) {
  if (photo.isNull()) {
    QImage white(size, QImage::Format_RGB32);
    white.fill(Qt::white);
    return white;
  }
  if (photo.size() == size) return photo.convertToFormat(QImage::Format_RGB32);
  return photo.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
      .convertToFormat(QImage::Format_RGB32);
}

bool IsBlank(const QImage& photo) {
  if (photo.isNull()) return true;
  const QImage rgb = photo.convertToFormat(QImage::Format_RGB32);
  const QRgb first = rgb.pixel(0, 0) & 0xffffffu;
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(rgb.constScanLine(y));
    // The top byte is masked off, as it holds no colour in RGB32.
    for (int x = 0; x < rgb.width(); ++x)
      if ((row[x] & 0xffffffu) != first) return false;
  }
  return true;
}

ModeScene::ModeScene(const QImage& photo, QSize size, const WaveSettings& settings,
                     const ModeScene* previous, uint32_t* displayMemory,
                     const std::vector<PixelRect>& monitors)
    : master_(PhotoForSize(photo, size)), waters_(std::make_unique<WaterSet>()) {
  // At the same size the picture goes on from where it was (the monitors changed).
  const QImage& start = previous && previous->Size() == size ? previous->display_ : master_;
  if (displayMemory) {
    display_ = QImage(reinterpret_cast<uchar*>(displayMemory), size.width(), size.height(),
                      size.width() * 4, QImage::Format_RGB32);
    // The previous scene may have used the same memory; then the picture is already there, and
    // memcpy must not be given overlapping ranges.
    if (start.constBits() != display_.constBits())
      for (int y = 0; y < size.height(); ++y)
        std::memcpy(display_.scanLine(y), start.constScanLine(y),
                    static_cast<size_t>(size.width()) * 4);
  } else {
    // A deep copy, so that frames composed on Display leave the photograph in master_ unchanged.
    display_ = start.copy();
  }
  WaveClock& clock = waters_->Clock();
  clock.Settings() = settings;
  // Carried over before the loop below, where each water follows these values.
  if (previous) clock.Values() = previous->waters_->Clock().Values();
  std::vector<PixelRect> areas = monitors;
  if (areas.empty()) areas.push_back({0, 0, size.width(), size.height()});
  const ConstPixelView photoView(reinterpret_cast<const uint32_t*>(master_.constBits()),
                                 master_.width(), master_.height(), master_.bytesPerLine() / 4);
  std::vector<std::unique_ptr<Water>> waters;
  for (const PixelRect& area : areas) {
    waters.push_back(Water::OfPhotograph(area, photoView));
    // A table that cannot be built leaves every block at wave argument 0, as in the saver.
    waters.back()->BuildDistTable();
    waters.back()->Follow(clock.Values());
  }
  waters_->SetWaters(std::move(waters));
  waters_->SetFrame(ViewOf(display_));
}

void ModeScene::ComposeFrame() { waters_->ComposeFrame(); }

WaveSettings WaveSettingsFrom(int16_t maxSwell, int16_t phaseStep, int16_t swellHold) {
  WaveSettings s;
  s.MaxSwell = maxSwell;
  s.PhaseStep = phaseStep;
  s.SwellHold = HeldSwell(swellHold);
  return s;
}

}  // namespace tessal
