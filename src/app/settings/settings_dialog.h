#pragma once
// Tessal_P, the settings dialog: the maximum swell, the music choice and the CD track to
// repeat, over a gradient background with a textured panel, a live water-wave picture
// and a home page label; it opens and closes with the zoom animation.

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <array>
#include <string>
#include <vector>

#include "core/settings/settings_record.h"
#include "core/startup/window_captions.h"
#include "ui/skinned_button.h"
#include "ui/path_label.h"
#include "core/dialog/dialog_wave.h"

class QComboBox;
class QKeyEvent;
class QLabel;
class QScrollBar;

namespace tessal {

class EventPump;
class FileChooser;
class PointerQuery;
class RectAnimator;
class ShellOpen;
class TessalB;
class WindowRectQuery;

struct DialogPlatform {
  PointerQuery& pointer;
  WindowRectQuery& rects;
  RectAnimator& animator;
  FileChooser& files;
  ShellOpen& shell;
  EventPump& pump;
};

// A picture box: a persistent image of its inner size in logical pixels (so the whole
// form scales on a high-density screen), an optional sunken two-pixel border, and a
// client area that holds its child controls.
class PictureBox : public QWidget {
 public:
  PictureBox(QWidget* parent, bool border, QRgb backColour);
  void SetOuterGeometry(int x, int y, int width, int height);
  QWidget* Client() const { return client_; }
  QImage& Image() { return image_; }
  const QImage& Image() const { return image_; }
  void Refresh();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  class ClientArea;
  bool border_;
  QRgb back_;
  QImage image_;
  QWidget* client_;
};

// The visible preview picture: palette indices shown through the picture's own colours.
class PreviewBox : public QWidget {
 public:
  PreviewBox(QWidget* parent, QImage* indexed) : QWidget(parent), indexed_(indexed) {
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage* indexed_;
};

class TessalP : public QWidget, private ContainerSite {
  Q_OBJECT

 public:
  static constexpr const char* kCaption = kDialogCaption;
  static constexpr int kTwipsPerPixel = 15;  // logical pixels at 96 dots per inch

  TessalP(TessalB& b, DialogPlatform platform);
  ~TessalP() override;

  // The load handler: size and place, buttons, texture, values, preview tables, the
  // remembered pointer and the opening animation. The window is still hidden.
  void Load();
  // Unload by code: query unload, then the window goes.
  void Unload();
  // The activate handler: the preview loop, until PreviewRunning turns false.
  void RunPreviewLoop();
  bool PreviewLoopStarted() const { return loopStarted_; }

  // One preview frame into Pictbox, shown at once.
  void DoTessal();
  // False when the file could not be written: the user has been told, and the dialog
  // stays open with the choices.
  bool SaveSettings();
  void ChooseMusicFile();
  void SelectMusic(int index);
  void OpenHomePage();
  void InitButtons();
  // Covers the target's image with copies of the texture strip.
  void TileTexture(PictureBox& target);
  void PaintGradient();

  bool PreviewRunning = false;
  DialogPreview& Preview() { return preview_; }

  // The controls, by their form names.
  PictureBox* Pic_C = nullptr;
  PictureBox* Pic_1 = nullptr;
  PictureBox* Pictbox = nullptr;  // the border; the picture is PreviewPicture
  PreviewBox* PreviewPicture = nullptr;
  Command* Cmd_OK = nullptr;
  Command* Cmd_Can = nullptr;
  Command* Cmd_BGM = nullptr;
  QLabel* lbl_URL = nullptr;
  std::array<QLabel*, 3> lbl{};
  std::array<QLabel*, kMusicKinds> Img_BGM{};  // one option mark per MusicKind
  std::array<QLabel*, kMusicKinds> lbl_BGM{};
  QComboBox* BGM_Repeat = nullptr;
  PathLabel* lbl_Fname = nullptr;
  QScrollBar* HS_Max = nullptr;
  QLabel* lbl_Max = nullptr;

  // The hidden stores: the texture strip (Pic_Mbl), the two option marks (Img_Opt) and
  // the unchanged preview source (Picture1).
  QImage Pic_Mbl;
  std::array<QImage, 2> Img_Opt;
  const std::vector<uint8_t>& Picture1() const { return picture1_; }
  const QImage& PictboxImage() const { return pictboxImage_; }

 signals:
  // The window has gone (after its closing animation).
  void Closed();

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // ContainerSite
  StoredFont AmbientFont() const override;
  void PropertyChanged(std::string_view) override {}

  void BuildControls();
  Command* MakeCommand(QWidget* parent, const char* caption, int x, int y, int w, int h);
  void LoadPictures();
  // The marks in their order on the screen, top to bottom (音楽CD, 無し, MP3、WAV).
  static constexpr int kMarkOrder[] = {1, 0, 2};
  void PlaceMarkStop(int kind);
  void FocusMarks();
  void AddAccessKeys();
  void DescribeForAssistiveTechnology();
  // The option marks' pictures and checked states, `selected` (-1: none) on.
  void ShowMarks(int selected);
  bool MarkKey(int kind, QKeyEvent* event);
  // Whether the music file is there, asked off this thread; a missing one is forgotten
  // when the answer comes.
  void CheckMusicFileLater();

  TessalB& b_;
  DialogPlatform p_;
  DialogPreview preview_;
  std::vector<uint8_t> picture1_;   // Picture1's indices
  std::vector<uint8_t> pictbox_;    // Pictbox's indices
  int pictureStride_ = 0, pictureHeight_ = 0;
  QImage pictboxImage_;             // Format_Indexed8 over pictbox_
  bool loopStarted_ = false;
  bool loopQueued_ = false;
  bool unloaded_ = false;
  bool musicChosen_ = false;  // a music choice made since the load
};

}  // namespace tessal
