/*
 * Puts a still picture into a window owned by another program and keeps it there until that window
 * goes. RunPreviewWindow creates the X11 access and the form; EmbedPreview then reads the handle,
 * checks the host, converts its pixel size to 16-bit twips, and creates, reparents, sizes and
 * shows the form. Later control arrives through the two callbacks given to Watch: one ends the
 * process, the other passes through FollowHostSize to the same PlaceAndSize.
 */
#include "app/preview/preview_window.h"

#include <QtCore/QObject>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/text/numbers.h"
#include "core/text/printable_text.h"
#include "core/settings/settings_file.h"

namespace tessal {

namespace {

constexpr QRgb kLightGrey = 0xC0C0C0;  // &H00C0C0C0&

// Width and height of the window in twips, as 16-bit values; nullopt when either does
// not fit.
struct TwipsSize {
  int16_t width;
  int16_t height;
};

// Both sides must fit. At 15 twips per pixel a 152 x 112 host gives 2280 x 1680; 2184 pixels
// (32760 twips) still fit, 2185 (32775) do not.
std::optional<TwipsSize> ToTwips(const PreviewForm& form, int64_t pixelsWide, int64_t pixelsHigh) {
  const auto w = ToInteger(static_cast<double>(pixelsWide) * form.TwipsPerPixelX());
  const auto h = ToInteger(static_cast<double>(pixelsHigh) * form.TwipsPerPixelY());
  if (!w || !h) return std::nullopt;
  return TwipsSize{*w, *h};
}

[[noreturn]] void TooLarge(TessalB& b, int64_t w, int64_t h) {
  std::fprintf(stderr,
               "tessal: preview: the host window (%lld x %lld pixels) is too large for the "
               "preview (at most 32767 twips each way)\n",
               static_cast<long long>(w), static_cast<long long>(h));
  std::fflush(stderr);
  b.Platform().process.EndNow(1);
  std::abort();  // EndNow does not return
}

// The window in twips (1/1440 inch), as the host gives sizes, then its image in pixels:
// the image is sized from the window, so it comes second.
void PlaceAndSize(PreviewForm& form, TwipsSize size) {
  // Both calls start from the same twips, so window and image agree: 2280 twips at 15 per pixel
  // give 152 pixels for each.
  form.Move(0, 0, size.width, size.height);
  form.SizeImage(static_cast<float>(size.width) / static_cast<float>(form.TwipsPerPixelX()),
                 static_cast<float>(size.height) / static_cast<float>(form.TwipsPerPixelY()));
}

// A screen that reports no usable resolution counts as 96 dpi, hence 15; 144 dpi gives 10.
double TwipsPerPixel(double dpi) { return dpi > 0 ? 1440.0 / dpi : 15.0; }

}  // namespace

std::optional<int32_t> PreviewHostHandle(std::string_view argumentText) {
  // The length test comes first because substr throws when its start lies beyond the end, as it
  // would for "/p".
  const std::string_view rest = argumentText.size() > 3 ? argumentText.substr(3) : std::string_view();
  return ToLong(LeadingNumber(rest));
}

void EmbedPreview(TessalB& b, HostWindows& hosts, PreviewForm& form,
                  std::string_view argumentText) {
  const std::optional<int32_t> handle = PreviewHostHandle(argumentText);
  if (!handle) {
    const std::string rest =
        PrintableText(argumentText.size() > 3 ? argumentText.substr(3) : std::string_view());
    std::fprintf(stderr, "tessal: preview: the window handle \"%s\" does not fit 32 bits\n",
                 rest.c_str());
    std::fflush(stderr);
    b.Platform().process.EndNow(2);
  }
  // X11 window ids are unsigned; a negative handle names no window either.
  const uint32_t host = static_cast<uint32_t>(*handle);

  // Embedding into nothing would leave an invisible window behind that never ends.
  const std::optional<WindowRect> rect = hosts.GetWindowRect(host);
  if (!rect) {
    std::fprintf(stderr, "tessal: preview: %ld is not a window on this display\n",
                 static_cast<long>(*handle));
    std::fflush(stderr);
    b.Platform().process.EndNow(2);
  }

  // A child inside the root window would cover the whole screen for good.
  if (const std::string problem = hosts.HostProblem(host); !problem.empty()) {
    std::fprintf(stderr, "tessal: preview: %ld %s\n", static_cast<long>(*handle), problem.c_str());
    std::fflush(stderr);
    b.Platform().process.EndNow(2);
  }

  // Widened to 64 bits before subtracting, so that extreme coordinates cannot overflow.
  const int64_t pixelsWide = int64_t{rect->right} - rect->left;
  const int64_t pixelsHigh = int64_t{rect->bottom} - rect->top;
  const std::optional<TwipsSize> size = ToTwips(form, pixelsWide, pixelsHigh);
  // Checked before Load, so a host that is too large ends the process before a window of the form
  // exists.
  if (!size) TooLarge(b, pixelsWide, pixelsHigh);

  // Load must come first, since Hwnd is valid only after it. The window becomes a child of the
  // host and gets its size while still hidden, so it first appears in its final place.
  form.Load();
  const uint32_t self = form.Hwnd();
  hosts.SetWindowLongA(self, GWL_STYLE, hosts.GetWindowLongA(self, GWL_STYLE) | WS_CHILD);
  hosts.SetParent(self, host);
  PlaceAndSize(form, *size);
  form.Show();

  // The host decides how long the preview lives: the process ends with it.
  const bool watching = hosts.Watch(
      host, [&b] { b.Platform().process.EndNow(0); },
      [&b, &form](int32_t width, int32_t height) { FollowHostSize(b, form, width, height); });
  if (!watching) b.Platform().process.EndNow(0);
}

void FollowHostSize(TessalB& b, PreviewForm& form, int32_t width, int32_t height) {
  const std::optional<TwipsSize> size = ToTwips(form, width, height);
  if (!size) TooLarge(b, width, height);
  PlaceAndSize(form, *size);
}

TessalR::TessalR(QImage picture)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::Tool),
      picture_(std::move(picture)) {
  setWindowTitle(QStringLiteral("Preview Window"));
  // Qt does not clear the window before painting, so paintEvent has to cover every pixel itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor::fromRgb(kLightGrey));
  setPalette(pal);
  setAutoFillBackground(true);
}

double TessalR::TwipsPerPixelX() const {
  // Falls back from the widget's screen to the primary one, and to 96 dpi when there is neither.
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  return TwipsPerPixel(s ? s->logicalDotsPerInchX() : 96.0);
}

double TessalR::TwipsPerPixelY() const {
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  return TwipsPerPixel(s ? s->logicalDotsPerInchY() : 96.0);
}

// Asking for the id makes Qt create the native window without showing it.
void TessalR::Load() { winId(); }

uint32_t TessalR::Hwnd() const { return static_cast<uint32_t>(winId()); }

void TessalR::Move(int16_t left, int16_t top, int16_t width, int16_t height) {
  const double tx = TwipsPerPixelX();
  const double ty = TwipsPerPixelY();
  setGeometry(static_cast<int>(std::lround(left / tx)), static_cast<int>(std::lround(top / ty)),
              static_cast<int>(std::lround(width / tx)), static_cast<int>(std::lround(height / ty)));
}

void TessalR::SizeImage(float width, float height) {
  const QSize size(static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height)));
  imageRect_ = QRect(QPoint(0, 0), size);
  // Stretched from the untouched original each time, so repeated host resizes do not add up their
  // blur.
  stretched_ = Stretch(picture_, size);
  update();
}

void TessalR::Show() { show(); }

QImage TessalR::Stretch(const QImage& picture, QSize size) {
  // An empty size or a missing picture gives a null image, which paintEvent skips, leaving plain
  // grey.
  if (picture.isNull() || size.isEmpty()) return {};
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
  if (rgb.size() == size) return rgb;
  return rgb.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void TessalR::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Grey goes down first, over the whole window, and shows wherever the picture does not reach.
  p.fillRect(rect(), QColor::fromRgb(kLightGrey));
  if (!stretched_.isNull()) p.drawImage(imageRect_.topLeft(), stretched_);
}

void RunPreviewWindow(TessalB& b, std::string_view argumentText) {
  // Both live as long as the process: it ends through EndNow, never by returning here.
  auto* hosts = new X11HostWindows();
  if (!hosts->Connected()) {
    std::fputs("tessal: preview: cannot open the X display\n", stderr);
    std::fflush(stderr);
    b.Platform().process.EndNow(1);
  }
  auto* form = new TessalR(QImage(QStringLiteral(":/tessal/preview.jpg")));
  // A widget must be deleted while the application object still exists, so this hangs on
  // aboutToQuit rather than on the end of main.
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, [hosts, form] {
    delete form;
    delete hosts;
  });
  EmbedPreview(b, *hosts, *form, argumentText);
}

}  // namespace tessal
