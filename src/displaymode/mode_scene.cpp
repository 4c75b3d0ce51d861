#include "displaymode/mode_scene.h"

#include "common/numbers.h"

namespace tessal {

namespace {
PixelView ViewOf(QImage& image) {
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

ModeScene::ModeScene(const QImage& photo, QSize size, const WaveSettings& settings,
                     const ModeScene* previous)
    : master_(PhotoForSize(photo, size)),
      display_(master_.copy()),
      animation_(std::make_unique<WaveAnimation>(size.width(), size.height())) {
  animation_->Settings() = settings;
  if (previous) animation_->Values() = previous->Animation().Values();
  // A table that cannot be built leaves every block at wave argument 0, as in the saver.
  animation_->BuildDistTable();
}

void ModeScene::ComposeFrame() {
  const PixelView display = ViewOf(display_);
  const ConstPixelView master(reinterpret_cast<const uint32_t*>(master_.constBits()),
                              master_.width(), master_.height(), master_.bytesPerLine() / 4);
  animation_->ComposeFrame(master, display);
}

WaveSettings WaveSettingsFrom(int16_t maxSwell, int16_t phaseStep, int16_t swellHold) {
  WaveSettings s;
  s.MaxSwell = maxSwell;
  s.PhaseStep = phaseStep;
  s.SwellHold = Mul16(swellHold, 500).value_or(swellHold);
  return s;
}

}  // namespace tessal
