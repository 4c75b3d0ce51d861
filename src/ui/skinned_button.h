#pragma once
// The skinned push button "Tessal.Command": a gradient face framed by slices of one of
// six small pictures, a caption across the middle, hot / pressed / focused / disabled
// looks, and one event, Click, raised by the mouse or by Space or Return on the focused
// button.

#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/button/button_face.h"
#include "core/button/button_logic.h"
#include "core/button/button_properties.h"
#include "platform/pointer_query.h"

class QFont;
class QLabel;
class QTimer;

namespace tessal {

// What the container of a Command offers it.
class ContainerSite {
 public:
  virtual ~ContainerSite() = default;
  // The container's font: the default of the "Font" entry.
  virtual StoredFont AmbientFont() const = 0;
  // A named property has changed: the container's stored settings are out of date.
  virtual void PropertyChanged(std::string_view name) = 0;
};

// Conversions between the store's font object and Qt's font. Qt keeps no character set:
// FromQFont takes it as an argument.
StoredFont FromQFont(const QFont& font, int charset = 128);
QFont ToQFont(const StoredFont& font);

// Command, the skinned push button of the dialog: a picture frame, six faces and a
// hover timer.
class Command : public QWidget, private CommandView {
  Q_OBJECT
  Q_CLASSINFO("TypeName", "Tessal.Command")

 public:
  static constexpr const char* kTypeName = "Tessal.Command";
  // Design size, twips.
  static constexpr int kDesignWidthTwips = 1755;
  static constexpr int kDesignHeightTwips = 420;

  Command(QWidget* parent, PointerQuery& pointer, ContainerSite& site);
  ~Command() override;

  // Idle state, hover timer on. The container calls it once after creating the button.
  void Initialize();

  // Properties. Reads of Visible, FontColour and Enabled repaint the face as a side
  // effect, as the button always has.
  uint8_t Visible();
  void SetVisible(uint8_t New_Visible);
  int32_t FontColour();  // 0x00BBGGRR, or a system colour 0x800000nn
  void SetFontColour(int32_t New_FontColour);
  bool Enabled();
  void SetEnabled(bool New_Enabled);
  QString Caption() const;
  void SetCaption(const QString& New_Caption);
  StoredFont Font() const;
  void SetFont(const StoredFont& New_Font);

  // The container hands over its store when it creates the button from a saved design,
  // and when it saves the design.
  void Restore(const PropertyStore& store);
  void Save(PropertyStore& store);

  // One tick of TmrMouse (public so a container or a test can drive it).
  void HoverTick();
  // A press from the keyboard that is not on the button itself (the dialog's default
  // button, an access key) or from assistive technology: one Click when enabled.
  void Press();
  // What assistive technology is told besides the caption: the form's default button,
  // and the access key that presses it ("Alt+S").
  bool IsDefault() const { return default_; }
  void SetDefault(bool on) { default_ = on; }
  const QString& AccessKey() const { return accessKey_; }
  void SetAccessKey(const QString& key) { accessKey_ = key; }

  // The picture holders; a picture replaced here is used from the next paint on.
  const QImage& FacePicture(CommandFace face) const;
  void SetFacePicture(CommandFace face, const QImage& picture);

  // What the button is and shows.
  CommandMode Mode() const { return logic_.Mode(); }
  bool MouseHeld() const { return logic_.MouseHeld(); }
  bool InvertGradient() const { return logic_.InvertGradient(); }
  bool EnabledFlag() const { return logic_.EnabledFlag(); }
  uint8_t FirstRun() const { return logic_.FirstRun(); }
  int BackStyle() const { return backStyle_; }  // 1 opaque, 0 transparent
  std::optional<CommandFace> ShownFace() const { return shownFace_; }
  const QImage& Surface() const { return surface_; }
  QLabel* CaptionLabel() const { return lblMsg_; }
  QTimer* HoverTimer() const { return tmrMouse_; }
  // Where the focus mark goes: inside the faces' frame (three pixels at every edge).
  static constexpr int kFocusInset = 3;
  QRect FocusMarkRect() const;
  double TwipsPerPixelX() const;
  double TwipsPerPixelY() const;

 signals:
  void Click();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // CommandView
  void PaintFace(CommandFace face, bool invertGradient) override;
  void SetCaptionEnabled(bool enabled) override;
  void StartHoverTimer(int intervalMs) override;
  void RaiseClick() override;

  void ResetFace();
  bool SetCaptionColour(int32_t colour);
  void FillGradient(bool invert);
  void PlaceCaption();
  void Refresh();

  PointerQuery& pointer_;
  ContainerSite& site_;
  CommandLogic logic_;
  FaceSlicer slicer_;
  QTimer* tmrMouse_ = nullptr;
  QLabel* lblMsg_ = nullptr;
  std::array<QImage, 6> pictures_;
  QImage surface_;
  std::optional<CommandFace> shownFace_;
  int32_t fontColour_ = 0;
  StoredFont font_;
  int backStyle_ = 1;
  bool default_ = false;
  QString accessKey_;
};

}  // namespace tessal
