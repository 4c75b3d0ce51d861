/*
 * Draws a push button from six face pictures and passes Qt's mouse, key, focus, resize and timer
 * events to logic_, which is built with a reference to this widget. PaintFace composes a face in
 * surface_, and paintEvent copies that image and adds the focus mark, so exposing the window costs
 * no new composition. Enabled and FirstRun live in logic_; font, colour and backStyle_ live here.
 * Several property getters and Save also reset the face, so reading a property can repaint.
 */
#include "ui/skinned_button.h"
#include "pictures.h"

#include <QtCore/QTimer>
#include <QtGui/QFont>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPalette>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <algorithm>
#include <cmath>

#include "core/text/numbers.h"
#include "ui/focus_mark.h"
#include "ui/fonts.h"
#include "ui/pointer_query.h"

namespace tessal {

namespace {

// In the order of CommandFace.
constexpr const char* kPictureFiles[6] = {
    pictures::kFaceNormal,   pictures::kFaceHighlight, pictures::kFacePressed,
    pictures::kFaceDisable, pictures::kFaceSelected,  pictures::kFaceHighlightSelect,
};

constexpr int kShiftJisCharset = 128;
constexpr int kFormDpi = 96;

size_t Index(CommandFace face) { return static_cast<size_t>(face); }

int ToButton(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return kLeftButton;
    case Qt::RightButton: return kRightButton;
    case Qt::MiddleButton: return kMiddleButton;
    default: return 0;  // extra buttons are not the control's business
  }
}

// Halves go to the even neighbour: at 15 twips to the pixel, 37.5 twips are 2.5 pixels and give 2,
// while 52.5 are 3.5 and give 4.
int PixelsFromTwips(double twips, double tpp) {
  return static_cast<int>(RoundHalfEven(twips / tpp));
}

// Nearest-pixel stretch of a picture rectangle onto the surface, clipped to both.
void StretchCopy(QImage& dest, const PixelRect& d, const QImage& src, const PixelRect& s) {
  if (d.width <= 0 || d.height <= 0 || s.width <= 0 || s.height <= 0) return;
  for (int dy = 0; dy < d.height; ++dy) {
    const int y = d.y + dy;
    if (y < 0 || y >= dest.height()) continue;
    // Each target row samples the source at its own middle: 2 source rows over 4 target rows give
    // 2/8, 6/8, 10/8 and 14/8, so rows 0, 0, 1, 1. The product is formed in 64 bits, so large
    // sizes do not overflow it.
    const int sy = s.y + static_cast<int>((static_cast<int64_t>(2 * dy + 1) * s.height) /
                                          (2 * static_cast<int64_t>(d.height)));
    if (sy < 0 || sy >= src.height()) continue;
    auto* out = reinterpret_cast<QRgb*>(dest.scanLine(y));
    const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(sy));
    for (int dx = 0; dx < d.width; ++dx) {
      const int x = d.x + dx;
      if (x < 0 || x >= dest.width()) continue;
      const int sx = s.x + static_cast<int>((static_cast<int64_t>(2 * dx + 1) * s.width) /
                                            (2 * static_cast<int64_t>(d.width)));
      if (sx < 0 || sx >= src.width()) continue;
      out[x] = in[sx];
    }
  }
}

// A colour value of the window system: 0x00BBGGRR, or 0x800000nn naming a system colour.
std::optional<QColor> ColourFromValue(int32_t value) {
  const auto u = static_cast<uint32_t>(value);
  // Red is the low byte, so 255 is pure red and 0xFF0000 pure blue.
  if ((u & 0xFF000000u) == 0) {
    return QColor(static_cast<int>(u & 0xFF), static_cast<int>((u >> 8) & 0xFF),
                  static_cast<int>((u >> 16) & 0xFF));
  }
  // System colours run from 0 to 30: 0x8000000F is the button face, 0x8000001F is refused. Indices
  // without a case below take the window text colour.
  if ((u & 0xFFFFFF00u) == 0x80000000u && (u & 0xFF) <= 30) {
    const QPalette p = QApplication::palette();
    switch (u & 0xFF) {
      case 5: return p.color(QPalette::Base);                                // window
      case 9: case 14: return p.color(QPalette::HighlightedText);           // caption, highlight text
      case 13: return p.color(QPalette::Highlight);
      case 15: return p.color(QPalette::Button);                            // button face
      case 17: return p.color(QPalette::Disabled, QPalette::WindowText);    // grey text
      case 18: return p.color(QPalette::ButtonText);
      case 23: return p.color(QPalette::ToolTipText);
      default: return p.color(QPalette::WindowText);
    }
  }
  return std::nullopt;  // not a colour: the property refuses it
}

}  // namespace

StoredFont FromQFont(const QFont& font, int charset) {
  StoredFont f;
  f.name = font.family().toStdString();
  // pointSizeF is -1 for a font sized in pixels; 12 pixels then count as 12 * 72 / 96 = 9 points.
  f.size = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / 96.0;
  f.weight = static_cast<int>(font.weight());
  f.italic = font.italic();
  f.underline = font.underline();
  f.strikethrough = font.strikeOut();
  f.charset = charset;
  return f;
}

// The size is set in pixels, so the screen's dots per inch do not alter it; a size of zero or less
// counts as 9 points. A QFont has no place for the charset, which is why Command keeps font_
// beside the label's own font.
QFont ToQFont(const StoredFont& font) {
  QFont f(QString::fromStdString(font.name));
  f.setPixelSize(FormPixelsFromPoints(font.size > 0 ? font.size : 9.0));
  f.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight, 1, 1000)));
  f.setItalic(font.italic);
  f.setUnderline(font.underline);
  f.setStrikeOut(font.strikethrough);
  return f;
}

Command::Command(QWidget* parent, PointerQuery& pointer, ContainerSite& site)
    : QWidget(parent), pointer_(pointer), site_(site), logic_(*this) {
  setObjectName(QStringLiteral("Command"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  // Tab focus only: a left press takes the focus itself (mousePressEvent), so the
  // right and middle buttons leave the focus where it is.
  setFocusPolicy(Qt::TabFocus);

  tmrMouse_ = new QTimer(this);
  tmrMouse_->setObjectName(QStringLiteral("TmrMouse"));
  tmrMouse_->setInterval(kHoverIntervalMs);
  connect(tmrMouse_, &QTimer::timeout, this, &Command::HoverTick);

  // A picture that does not load leaves its place null, and PaintFace then shows the gradient
  // alone for that face.
  for (size_t i = 0; i < pictures_.size(); ++i) {
    QImage picture(QString::fromLatin1(kPictureFiles[i]));
    if (!picture.isNull()) pictures_[i] = picture.convertToFormat(QImage::Format_RGB32);
  }

  // The caption is drawn on the button and lets the mouse through, so a pointer over it
  // is over the button; events sent to it straight are handed on by eventFilter.
  lblMsg_ = new QLabel(this);
  lblMsg_->setObjectName(QStringLiteral("LblMsg"));
  lblMsg_->setText(QStringLiteral("Command"));
  lblMsg_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  lblMsg_->setWordWrap(true);
  lblMsg_->setAutoFillBackground(false);
  lblMsg_->setAttribute(Qt::WA_TransparentForMouseEvents);
  lblMsg_->setFocusPolicy(Qt::NoFocus);
  lblMsg_->setMouseTracking(true);  // free moves sent to it reach the filter too
  lblMsg_->setFont(UiFont());
  lblMsg_->installEventFilter(this);
  font_ = FromQFont(UiFont(), kShiftJisCharset);
  SetCaptionColour(0);

  const double tx = TwipsPerPixelX();
  const double ty = TwipsPerPixelY();
  lblMsg_->setGeometry(0, 0, PixelsFromTwips(kDesignWidthTwips, tx),
                       PixelsFromTwips(kCaptionHeightTwips, ty));
  resize(PixelsFromTwips(kDesignWidthTwips, tx), PixelsFromTwips(kDesignHeightTwips, ty));
}

Command::~Command() = default;

// The forms lay out in 96-dpi pixels, which Qt's scaling makes logical pixels on a
// dense screen; with that scaling off, the screen's dots per inch must not change the
// face or the caption's place either.
double Command::TwipsPerPixelX() const { return TwipsPerPixel(kFormDpi); }
double Command::TwipsPerPixelY() const { return TwipsPerPixel(kFormDpi); }

void Command::Initialize() { logic_.Initialize(); }

// ---- properties ------------------------------------------------------------------

void Command::ResetFace() {
  if (!logic_.EnabledFlag()) return;
  lblMsg_->setEnabled(true);
  // While FirstRun is 0 the caption goes back to black, and fontColour_ with it.
  if (logic_.FirstRun() == 0) SetCaptionColour(0);
  logic_.PaintFace(CommandFace::Normal);
}

// Returns false and changes nothing for a value that is no colour. Disabled text is grey whatever
// the colour. fontColour_ keeps the value as given, so a system colour is saved by its number, not
// by its present shade.
bool Command::SetCaptionColour(int32_t colour) {
  const auto c = ColourFromValue(colour);
  if (!c) return false;
  QPalette p = lblMsg_->palette();
  p.setColor(QPalette::Active, QPalette::WindowText, *c);
  p.setColor(QPalette::Inactive, QPalette::WindowText, *c);
  p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
  lblMsg_->setPalette(p);
  fontColour_ = colour;
  return true;
}

uint8_t Command::Visible() {
  if (backStyle_ != 0) {
    ResetFace();
    return 255;
  }
  return 0;
}

void Command::SetVisible(uint8_t New_Visible) {
  if (New_Visible != 0) {
    backStyle_ = 1;
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    ResetFace();
  } else {
    // The widget stays shown to Qt and still gets events; paintEvent just draws nothing. With the
    // opaque attribute off, Qt paints what lies behind first, so no old face remains.
    backStyle_ = 0;
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    update();
  }
  site_.PropertyChanged("Visible");
}

int32_t Command::FontColour() {
  // Taken first, because ResetFace can set fontColour_ to 0 while FirstRun is 0.
  const int32_t colour = fontColour_;
  ResetFace();
  return colour;
}

void Command::SetFontColour(int32_t New_FontColour) {
  if (!SetCaptionColour(New_FontColour)) {
    ResetFace();
    return;
  }
  ResetFace();
  site_.PropertyChanged("FontColour");
}

bool Command::Enabled() {
  // The first read with FirstRun at 0 is also a start: the reset must come before SetFirstRun(1),
  // since ResetFace blackens the caption only while it is 0.
  if (logic_.FirstRun() == 0) {
    ResetFace();
    logic_.SetFirstRun(1);
    logic_.SetEnabledFlag(true);
  }
  const bool result = logic_.EnabledFlag();
  logic_.ApplyEnabledLook();
  return result;
}

void Command::SetEnabled(bool New_Enabled) {
  logic_.SetEnabledFlag(New_Enabled);
  site_.PropertyChanged("Enabled");
  logic_.ApplyEnabledLook();
}

QString Command::Caption() const { return lblMsg_->text(); }

void Command::SetCaption(const QString& New_Caption) {
  lblMsg_->setText(New_Caption);
  site_.PropertyChanged("Caption");
}

StoredFont Command::Font() const { return font_; }

void Command::SetFont(const StoredFont& New_Font) {
  font_ = New_Font;
  lblMsg_->setFont(ToQFont(New_Font));
  site_.PropertyChanged("Font");
}

// A value that does not convert leaves its property as it was. Nothing is reported through
// PropertyChanged here, unlike in the setters.
void Command::Restore(const PropertyStore& store) {
  if (auto v = ToBooleanValue(store.ReadProperty("Enabled", true))) logic_.SetEnabledFlag(*v);
  if (auto v = ToTextValue(store.ReadProperty("Caption", std::string("Command1"))))
    lblMsg_->setText(QString::fromStdString(*v));
  if (auto v = ToFontValue(store.ReadProperty("Font", site_.AmbientFont()))) {
    font_ = *v;
    lblMsg_->setFont(ToQFont(*v));
  }
  // Must precede the closing ResetFace, which would turn the restored colour black if FirstRun
  // were still 0.
  if (auto v = ToByteValue(store.ReadProperty("FirstRun", std::string("1")))) logic_.SetFirstRun(*v);
  if (auto v = ToLongValue(store.ReadProperty("FontColour", std::string("0")))) SetCaptionColour(*v);
  if (auto v = ToIntegerValue(store.ReadProperty("Visible", std::string("1")))) {
    if (*v == 0 || *v == 1) {
      backStyle_ = *v;
      setAttribute(Qt::WA_OpaquePaintEvent, backStyle_ == 1);
      update();
    }
  }
  ResetFace();
}

void Command::Save(PropertyStore& store) {
  store.WriteProperty("Enabled", logic_.EnabledFlag(), true);
  store.WriteProperty("Caption", lblMsg_->text().toStdString(), std::string("Command"));
  store.WriteProperty("FirstRun", logic_.FirstRun(), std::string("1"));
  store.WriteProperty("Font", font_, site_.AmbientFont());
  store.WriteProperty("FontColour", fontColour_, std::string("0"));
  // Written as 0 or 1, the two values Restore takes; the 255 that Visible() returns would be
  // ignored there.
  store.WriteProperty("Visible", static_cast<int16_t>(backStyle_), std::string("1"));
  ResetFace();
}

// ---- pictures and painting ---------------------------------------------------------

const QImage& Command::FacePicture(CommandFace face) const { return pictures_[Index(face)]; }

// The conversion gives StretchCopy the 32-bit pixels it reads; the new picture shows only after
// the next PaintFace.
void Command::SetFacePicture(CommandFace face, const QImage& picture) {
  pictures_[Index(face)] = picture.isNull() ? QImage() : picture.convertToFormat(QImage::Format_RGB32);
}

// Composes in layers: plain button colour, gradient, then the picture's slices on top. An empty
// widget has a null surface_ and skips all this, but the face is still recorded and the caption
// placed.
void Command::PaintFace(CommandFace face, bool invertGradient) {
  if (surface_.size() != size()) {
    surface_ = size().isEmpty() ? QImage() : QImage(size(), QImage::Format_RGB32);
  }
  if (!surface_.isNull()) {
    surface_.fill(palette().color(QPalette::Button));
    FillGradient(invertGradient);
    const QImage& picture = pictures_[Index(face)];
    if (!picture.isNull()) {
      const double tx = TwipsPerPixelX();
      const double ty = TwipsPerPixelY();
      // The slicer works in one unit; the face is square-pixelled on every screen we run on.
      const auto slices = slicer_.Slices(width() * tx, height() * ty, tx);
      for (const FaceSlice& s : slices) StretchCopy(surface_, s.dest, picture, s.source);
    }
  }
  shownFace_ = face;
  Refresh();
  PlaceCaption();
}

void Command::FillGradient(bool invert) {
  const auto colours = FaceGradientColours(invert);
  if (!colours) return;
  const int lastRow = surface_.height() - 1;
  for (int y = 0; y < surface_.height(); ++y) {
    const Rgb8 c = GradientRow(colours->top, colours->bottom, y, lastRow);
    auto* row = reinterpret_cast<QRgb*>(surface_.scanLine(y));
    std::fill(row, row + surface_.width(), qRgb(c.red, c.green, c.blue));
  }
}

// repaint draws before it returns, so a new face is on show even if the caller then stays busy;
// update would wait for the event loop.
void Command::Refresh() {
  if (isVisible())
    repaint();
  else
    update();
}

void Command::PlaceCaption() {
  const double ty = TwipsPerPixelY();
  const int top = PixelsFromTwips(CaptionTopTwips(height() * ty), ty);
  lblMsg_->setGeometry(0, top, width(), PixelsFromTwips(kCaptionHeightTwips, ty));
}

void Command::SetCaptionEnabled(bool enabled) { lblMsg_->setEnabled(enabled); }

void Command::StartHoverTimer(int intervalMs) {
  tmrMouse_->setInterval(intervalMs);
  tmrMouse_->start();
}

void Command::RaiseClick() { emit Click(); }

// A window lying over the button yields another identity and so counts as the pointer being away.
void Command::HoverTick() {
  int x = 0;
  int y = 0;
  if (!pointer_.GetCursorPos(x, y)) return;  // nothing learnt: keep the state
  const void* under = pointer_.WindowFromPoint(x, y);
  logic_.Tick(under == QtPointerQuery::IdentityOf(this));
}

// ---- events --------------------------------------------------------------------------

bool Command::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lblMsg_) {
    // Qt sends a double click in place of the second press, so it must count as one. The label's
    // coordinates need no mapping, as the handlers read at most the button. Returning true keeps
    // the event from the label.
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        mousePressEvent(static_cast<QMouseEvent*>(event));
        return true;
      case QEvent::MouseMove:
        mouseMoveEvent(static_cast<QMouseEvent*>(event));
        return true;
      case QEvent::MouseButtonRelease:
        mouseReleaseEvent(static_cast<QMouseEvent*>(event));
        return true;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void Command::mousePressEvent(QMouseEvent* event) {
  event->accept();
  const int b = ToButton(event->button());
  // Focus moves before MouseDown, so when focus arrives at once FocusGained reaches logic_ ahead
  // of the press.
  if (b == kLeftButton && logic_.EnabledFlag() && !hasFocus()) setFocus(Qt::MouseFocusReason);
  if (b != 0) logic_.MouseDown(b);
}

void Command::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  logic_.MouseMove();
}

// On X11 a window that goes away above a still pointer brings an enter, not a move:
// taken as a move at that point, so the next click is handled as after a move.
void Command::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  logic_.MouseMove();
}

void Command::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (const int b = ToButton(event->button())) logic_.MouseUp(b);
}

void Command::Press() { logic_.KeyClick(); }

void Command::keyPressEvent(QKeyEvent* event) {
  // The keypad's Enter carries KeypadModifier, so that one is ignored; with Ctrl, Shift or Alt the
  // key goes on to QWidget.
  const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (plain && event->key() == Qt::Key_Space) {
    event->accept();
    if (!event->isAutoRepeat()) logic_.SpaceDown();
    return;
  }
  if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    event->accept();
    if (!event->isAutoRepeat()) logic_.KeyClick();
    return;
  }
  QWidget::keyPressEvent(event);
}

void Command::keyReleaseEvent(QKeyEvent* event) {
  // Modifiers are not checked here: a space pressed plain and released with Shift down must still
  // reach SpaceUp.
  if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
    event->accept();
    logic_.SpaceUp();
    return;
  }
  QWidget::keyReleaseEvent(event);
}

void Command::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  logic_.FocusGained();
}

void Command::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  logic_.FocusLost();
}

void Command::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // surface_ still has the old size here; PaintFace remakes it when next called.
  logic_.Resize();
}

// The focus mark goes on the widget and not into surface_, so it never has to be erased from the
// composed face.
void Command::paintEvent(QPaintEvent*) {
  if (backStyle_ == 0 || surface_.isNull()) return;
  QPainter p(this);
  p.drawImage(0, 0, surface_);
  // The focused faces' own band is faint on the light face: the keyboard's place is
  // marked over the gradient, inside the picture's frame, which stays as it is.
  if (hasFocus() && logic_.EnabledFlag()) DrawFocusMark(p, FocusMarkRect());
}

QRect Command::FocusMarkRect() const {
  // A one-pixel outline covers one column more than its width, hence the extra 1: an inset of 3 on
  // 100 columns would cover 3 to 96, leaving 3 free on each side.
  return rect().adjusted(kFocusInset, kFocusInset, -kFocusInset - 1, -kFocusInset - 1);
}

}  // namespace tessal
