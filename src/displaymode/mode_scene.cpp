#include "displaymode/mode_scene.h"

#include <cstring>

#include "core/numbers.h"
#include "pictures.h"
#include "resources_init.h"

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

bool IsBlank(const QImage& photo) {
  if (photo.isNull()) return true;
  const QImage rgb = photo.convertToFormat(QImage::Format_RGB32);
  const QRgb first = rgb.pixel(0, 0) & 0xffffffu;
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x)
      if ((row[x] & 0xffffffu) != first) return false;
  }
  return true;
}

QImage BuiltInPhoto(QSize size) {
  InitResources();
  const QImage picture(pictures::kDialogPicture);
  if (picture.isNull() || size.isEmpty()) return QImage();
  const QImage cover =
      picture.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  return cover
      .copy((cover.width() - size.width()) / 2, (cover.height() - size.height()) / 2,
            size.width(), size.height())
      .convertToFormat(QImage::Format_RGB32);
}

ModeScene::ModeScene(const QImage& photo, QSize size, const WaveSettings& settings,
                     const ModeScene* previous, uint32_t* displayMemory)
    : master_(PhotoForSize(photo, size)),
      animation_(std::make_unique<WaveAnimation>(size.width(), size.height())) {
  if (displayMemory) {
    display_ = QImage(reinterpret_cast<uchar*>(displayMemory), size.width(), size.height(),
                      size.width() * 4, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
      std::memcpy(display_.scanLine(y), master_.constScanLine(y),
                  static_cast<size_t>(size.width()) * 4);
  } else {
    display_ = master_.copy();
  }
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
