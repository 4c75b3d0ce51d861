#pragma once
// Preview mode: the still picture of the program inside the host window that the display
// settings hand over on the command line.

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <optional>
#include <string_view>

#include "x11/host_window.h"

namespace tessal {
class TessalB;

// Preview mode: embeds Tessal_R in the host window named by the argument text and shows
// it; returns with the window shown. A handle that names no window ends the process
// with a message on standard error.
void RunPreviewWindow(TessalB& b, std::string_view argumentText);

// The host handle: the argument text from its fourth character on, as a leading decimal
// number rounded half to even to 32 bits ("/p 1234" and "/p:1234" give 1234, "/p" and
// "/p abc" give 0); nullopt when the number does not fit 32 bits.
std::optional<int32_t> PreviewHostHandle(std::string_view argumentText);

// What embedding needs of the preview window (the real one is TessalR).
class PreviewForm {
 public:
  virtual ~PreviewForm() = default;
  // The screen's twips per pixel (1440 / logical dots per inch; 15 at 96).
  virtual double TwipsPerPixelX() const = 0;
  virtual double TwipsPerPixelY() const = 0;
  // Creates the window (not shown).
  virtual void Load() = 0;
  // Its X window id; valid after Load.
  virtual uint32_t Hwnd() const = 0;
  // Position and size in twips.
  virtual void Move(int16_t left, int16_t top, int16_t width, int16_t height) = 0;
  // Img_Prev at (0, 0) with this size in pixels.
  virtual void SizeImage(float width, float height) = 0;
  virtual void Show() = 0;
};

// The embedding steps in their order; ends the process (with a message on standard
// error) when the handle does not fit 32 bits, names no window, or the host is too
// large for 16-bit twips.
void EmbedPreview(TessalB& b, HostWindows& hosts, PreviewForm& form,
                  std::string_view argumentText);

// The host now has this size in pixels: the window and its picture follow (the same
// twips arithmetic as the embedding; a size beyond it ends the process).
void FollowHostSize(TessalB& b, PreviewForm& form, int32_t width, int32_t height);

// The window Tessal_R: borderless, no taskbar entry, light grey, one stretched image.
class TessalR final : public QWidget, public PreviewForm {
 public:
  // `picture` is the still (the built-in one in the program).
  explicit TessalR(QImage picture);

  double TwipsPerPixelX() const override;
  double TwipsPerPixelY() const override;
  void Load() override;
  uint32_t Hwnd() const override;
  void Move(int16_t left, int16_t top, int16_t width, int16_t height) override;
  void SizeImage(float width, float height) override;
  void Show() override;

  // The picture as drawn: stretched to Img_Prev's size.
  const QImage& StretchedPicture() const { return stretched_; }
  QRect ImageRect() const { return imageRect_; }

  // How the still is stretched to a size (one to one at its own size).
  static QImage Stretch(const QImage& picture, QSize size);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage picture_;
  QImage stretched_;
  QRect imageRect_;
};

}  // namespace tessal
