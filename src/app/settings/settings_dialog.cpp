#include "app/settings/settings_dialog.h"

#include <QtCore/QFile>
#include <QtCore/QTime>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QKeyEvent>
#include <QtGui/QShortcut>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <random>
#include <span>
#include <thread>

#include "app/settings/home_page.h"
#include "core/text/numbers.h"
#include "core/pixels/block_copy.h"
#include "ui/accessible_controls.h"
#include "ui/event_pump.h"
#include "ui/focus_label.h"
#include "ui/fonts.h"
#include "ui/form_combo_box.h"
#include "ui/form_scroll_bar.h"
#include "ui/frame_pacer.h"
#include "ui/path_label.h"
#include "pictures.h"
#include "platform/file_chooser.h"
#include "platform/shell_open.h"
#include "posix/posix_file_store.h"
#include "core/dialog/dialog_logic.h"
#include "core/pixels/palette_picture.h"
#include "x11/window_hints.h"
#include "core/dialog/zoom.h"
#include "core/settings/settings_file.h"

namespace tessal {

namespace {

constexpr int kBorder = 2;  // the standard three-dimensional border, pixels

// Twips of the form's design to logical pixels.
constexpr int Px(int twips) { return twips / TessalP::kTwipsPerPixel; }

QColor Bgr(uint32_t v) {  // a colour value written &H00BBGGRR
  return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                static_cast<int>((v >> 16) & 0xFF));
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

QImage LoadImage(const char* path) {
  QImage img(QString::fromLatin1(path));
  return img.convertToFormat(QImage::Format_RGB32);
}

// A transparent label in the dialog's font.
template <class Label = QLabel>
Label* MakeLabel(QWidget* parent, const QString& text, int x, int y, int w = -1, int h = -1,
                 Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop) {
  auto* l = new Label(text, parent);
  l->setFont(UiFont());
  l->setAlignment(align);
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, Qt::black);
  l->setPalette(pal);
  if (w < 0) {
    l->adjustSize();
    l->move(x, y);
  } else {
    l->setGeometry(x, y, w, h);
  }
  return l;
}

// A rectangle outline that lets the mouse through.
class ShapeOutline final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
};

}  // namespace

// ---- picture boxes -------------------------------------------------------------------

class PictureBox::ClientArea final : public QWidget {
 public:
  ClientArea(PictureBox* box) : QWidget(box), box_(box) { setAttribute(Qt::WA_OpaquePaintEvent); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawImage(rect(), box_->image_);
  }

 private:
  PictureBox* box_;
};

PictureBox::PictureBox(QWidget* parent, bool border, QRgb backColour)
    : QWidget(parent), border_(border), back_(backColour), client_(new ClientArea(this)) {}

void PictureBox::SetOuterGeometry(int x, int y, int width, int height) {
  setGeometry(x, y, width, height);
  const int b = border_ ? kBorder : 0;
  const int w = std::max(0, width - 2 * b), h = std::max(0, height - 2 * b);
  client_->setGeometry(b, b, w, h);
  image_ = QImage(w, h, QImage::Format_RGB32);
  image_.fill(QColor::fromRgb(back_));
}

void PictureBox::Refresh() { client_->repaint(); }

void PictureBox::paintEvent(QPaintEvent*) {
  if (!border_) return;
  // Sunken: dark grey and black above and left, white and light grey below and right.
  QPainter p(this);
  const int w = width(), h = height();
  p.setPen(QColor(128, 128, 128));
  p.drawLine(0, 0, w - 2, 0);
  p.drawLine(0, 0, 0, h - 2);
  p.setPen(Qt::white);
  p.drawLine(0, h - 1, w - 1, h - 1);
  p.drawLine(w - 1, 0, w - 1, h - 1);
  p.setPen(Qt::black);
  p.drawLine(1, 1, w - 3, 1);
  p.drawLine(1, 1, 1, h - 3);
  p.setPen(QColor(192, 192, 192));
  p.drawLine(1, h - 2, w - 2, h - 2);
  p.drawLine(w - 2, 1, w - 2, h - 2);
}

void PreviewBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (indexed_ && !indexed_->isNull())
    p.drawImage(QRect(0, 0, indexed_->width(), indexed_->height()), *indexed_);
}

// ---- the form ------------------------------------------------------------------------

TessalP::TessalP(TessalB& b, DialogPlatform platform)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      b_(b),
      p_(platform) {
  // Before any control exists: an interface is made once per object, at its first event.
  InstallAccessibleControls();
  setWindowTitle(QString::fromUtf8(kCaption));
  setWindowIcon(QIcon(QString::fromLatin1(pictures::kIcon)));
  setAttribute(Qt::WA_DeleteOnClose, false);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Bgr(0xC0C0C0));
  setPalette(pal);
  setAutoFillBackground(true);
  LoadPictures();
  BuildControls();
}

TessalP::~TessalP() = default;

StoredFont TessalP::AmbientFont() const { return FromQFont(UiFont(), 128); }

void TessalP::LoadPictures() {
  Pic_Mbl = LoadImage(pictures::kTextureStrip);
  Img_Opt[1] = LoadImage(pictures::kOptionOn);
  Img_Opt[0] = LoadImage(pictures::kOptionOff);
  QFile f(QString::fromLatin1(pictures::kDialogPicture));
  std::optional<PalettePicture> picture;
  if (f.open(QIODevice::ReadOnly)) {
    const QByteArray bytes = f.readAll();
    picture = DecodeGif(std::span(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                  static_cast<size_t>(bytes.size())));
  }
  if (!picture) return;  // the preview then stays blank
  pictureStride_ = picture->stride;
  pictureHeight_ = picture->height;
  picture1_ = picture->indices;
  pictbox_ = picture->indices;
  pictboxImage_ = QImage(pictbox_.data(), picture->width, picture->height, picture->stride,
                         QImage::Format_Indexed8);
  QList<QRgb> colours(256, qRgb(0, 0, 0));
  for (size_t i = 0; i < picture->palette.size() && i < 256; ++i)
    colours[static_cast<qsizetype>(i)] = picture->palette[i];
  pictboxImage_.setColorTable(colours);
}

Command* TessalP::MakeCommand(QWidget* parent, const char* caption, int x, int y, int w, int h) {
  auto* c = new Command(parent, p_.pointer, *this);
  c->setGeometry(Px(x), Px(y), Px(w), Px(h));
  // The design stores the caption and the font under lower-case names.
  PropertyStore design;
  design.Put("caption", std::string(caption));
  design.Put("font", FromQFont(UiFont(), 128));
  c->Restore(design);
  return c;
}

void TessalP::BuildControls() {
  // Pic_C: the whole background.
  Pic_C = new PictureBox(this, false, 0x808080);
  Pic_C->SetOuterGeometry(0, 0, Px(5820), Px(6000));
  QWidget* c = Pic_C->Client();

  Cmd_OK = MakeCommand(c, "設定", 4260, 5040, 1215, 375);
  Cmd_Can = MakeCommand(c, "ｷｬﾝｾﾙ", 3000, 5040, 1215, 375);

  // Pic_1: the settings panel.
  Pic_1 = new PictureBox(c, true, 0x808080);
  Pic_1->SetOuterGeometry(Px(360), Px(360), Px(5055), Px(2175));
  QWidget* panel = Pic_1->Client();

  lbl_URL = new FocusLabel(HomePage(), c);
  lbl_URL->setFocusPolicy(Qt::TabFocus);
  {
    QFont f = UiFont();
    f.setUnderline(true);
    lbl_URL->setFont(f);
    QPalette pal = lbl_URL->palette();
    pal.setColor(QPalette::WindowText, Bgr(0xC0FFFF));
    lbl_URL->setPalette(pal);
    lbl_URL->adjustSize();
    lbl_URL->move(Px(360), Px(5520));
    const QPixmap hand(QString::fromLatin1(pictures::kHandPointer));
    lbl_URL->setCursor(QCursor(hand, pictures::kHandHotSpotX, pictures::kHandHotSpotY));
    lbl_URL->installEventFilter(this);
  }

  auto* shape6 = new ShapeOutline(panel);
  shape6->setGeometry(Px(180), Px(120), Px(1515), Px(315));
  lbl[1] = MakeLabel(panel, QStringLiteral("BGM"), Px(180), Px(180), Px(1515), Px(255), Qt::AlignHCenter | Qt::AlignTop);
  // One option mark per MusicKind, in its order.
  const int markTop[] = {780, 540, 1020};
  const char* markText[] = {"無し", "音楽CD", "MP3、WAV"};
  static_assert(std::size(markTop) == kMusicKinds && std::size(markText) == kMusicKinds);
  for (int i = 0; i < kMusicKinds; ++i) {
    Img_BGM[i] = new QLabel(panel);
    Img_BGM[i]->setGeometry(Px(540), Px(markTop[i]), Px(195), Px(195));
    Img_BGM[i]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Img_BGM[i]->installEventFilter(this);
    lbl_BGM[i] = MakeLabel<FocusLabel>(panel, QString::fromUtf8(markText[i]), Px(780), Px(markTop[i]));
    lbl_BGM[i]->installEventFilter(this);
  }

  BGM_Repeat = new FormComboBox(panel);
  BGM_Repeat->setEditable(true);
  BGM_Repeat->setInsertPolicy(QComboBox::NoInsert);
  BGM_Repeat->setFont(UiFont());
  BGM_Repeat->setGeometry(Px(1740), Px(480), Px(615), Px(300));
  lbl[2] = MakeLabel(panel, QString::fromUtf8("曲目をﾘﾋﾟｰﾄ"), Px(2400), Px(540));

  Cmd_BGM = MakeCommand(panel, "...", 1740, 960, 555, 315);

  // A long path keeps its end in view: the file's own name is what the user needs.
  lbl_Fname = new PathLabel(panel);
  lbl_Fname->setFont(UiFont());
  lbl_Fname->setGeometry(Px(1080), Px(1380), Px(3735), Px(495));
  lbl_Fname->setContentsMargins(2, 1, 2, 1);

  auto* shape0 = new ShapeOutline(panel);
  shape0->setGeometry(Px(3300), Px(120), Px(1515), Px(315));
  lbl[0] = MakeLabel(panel, QString::fromUtf8("最大のうねり"), Px(3300), Px(180), Px(1515), Px(255),
                     Qt::AlignHCenter | Qt::AlignTop);

  // A form's scroll bar: a Tab stop, and a click in the trough moves as far as an
  // arrow (large change 1).
  HS_Max = new FormScrollBar(panel);
  HS_Max->setRange(kSwellMin, kSwellMax);
  HS_Max->setValue(kSwellMin);
  HS_Max->setGeometry(Px(3900), Px(540), Px(915), Px(255));

  lbl_Max = MakeLabel(panel, QStringLiteral("50"), Px(3900), Px(840), Px(915), Px(195),
                      Qt::AlignHCenter | Qt::AlignTop);

  // Pictbox lies over Pic_C, in the gap between the panel and the buttons.
  Pictbox = new PictureBox(this, true, 0xFFFFFF);
  Pictbox->SetOuterGeometry(Px(360), Px(2700), Px(5085), Px(2205));
  PreviewPicture = new PreviewBox(Pictbox->Client(), &pictboxImage_);
  PreviewPicture->setGeometry(Pictbox->Client()->rect());
  Pictbox->raise();

  // The keyboard's way round: the buttons first (so the focus starts on 設定, as the
  // dialog has always shown), then the panel top to bottom, left to right, then the link.
  // The three marks are one stop, the selected one's (PlaceMarkStop).
  QWidget* const order[] = {Cmd_OK, Cmd_Can, lbl_BGM[1], lbl_BGM[0], lbl_BGM[2],
                            BGM_Repeat, Cmd_BGM, HS_Max, lbl_URL};
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
  AddAccessKeys();
  DescribeForAssistiveTechnology();

  connect(Cmd_OK, &Command::Click, this, [this] {
    if (SaveSettings()) Unload();
  });
  connect(Cmd_Can, &Command::Click, this, [this] { Unload(); });
  connect(Cmd_BGM, &Command::Click, this, [this] { ChooseMusicFile(); });
}

void TessalP::Load() {
  const SettingsRecord& s = b_.Settings();
  // Size and place first, since the controls are laid out inside the form; then the
  // controls and the values read from the settings; the preview's tables; and the
  // opening zoom last, from a finished form.
  //
  // Size and place, in twips (1/1440 inch), then in pixels.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
  setFixedSize(Pic_C->width(), Pic_C->height());
  const auto place = [&](int frameAcross, int frameDown) {
    const FormPlacement p =
        PlaceForm(Pic_C->width(), Pic_C->height(), kTwipsPerPixel, kTwipsPerPixel,
                  static_cast<double>(area.width()) * kTwipsPerPixel,
                  static_cast<double>(area.height()) * kTwipsPerPixel, frameAcross, frameDown);
    return QPoint(area.left() + static_cast<int>(std::floor(p.left / kTwipsPerPixel)),
                  area.top() + static_cast<int>(std::floor(p.top / kTwipsPerPixel)));
  };
  // Placed before the native window exists, so that the window manager takes the place
  // as asked for; then, where the window manager says what frame it will draw, placed
  // again with that frame (the frame's corner, as the first place was).
  move(place(kWindowsFrameAcross, kWindowsFrameDown));
  if (const std::optional<FrameExtents> frame = WindowManagerFrame(*this))
    windowHandle()->setFramePosition(place(frame->left + frame->right, frame->top + frame->bottom));
  // The skinned buttons (Command) take their faces, and the texture is tiled behind
  // the controls.
  InitButtons();
  TileTexture(*Pic_1);
  // The maximum swell: the slider refuses a value outside its range; the label shows
  // the value.
  const DialogValues v = LoadValues(s);
  HS_Max->setValue(v.slider);
  lbl_Max->setText(Q(v.maxLabel));
  // The music kind's marks, and the option group's tab stop on the chosen one.
  ShowMarks(v.selectedMark);
  PlaceMarkStop(v.selectedMark);
  // The CD track list, then the chosen track (its text, which may be no item).
  BGM_Repeat->clear();
  for (const std::string& item : v.repeatList) BGM_Repeat->addItem(Q(item));
  BGM_Repeat->setEditText(Q(v.repeatText));
  // The sound file's name shows at once: a file system that does not answer must not
  // hold the dialog, so the file is looked at off this thread.
  lbl_Fname->setText(Q(v.fileLabel));
  CheckMusicFileLater();
  // The wave preview's tables, at the preview box's size.
  preview_.BuildTables(PreviewPicture->width(), PreviewPicture->height());
  PreviewRunning = true;
  // Last, once the form is complete: the pointer remembered (the zoom opens from it),
  // no task-bar entry, and the opening zoom.
  RememberPointer(b_, p_.pointer);
  SkipTaskbar(*this);
  NameInUtf8(*this);
  ZoomOpen(b_, this, p_.rects, p_.animator);
}

void TessalP::CheckMusicFileLater() {
  const std::string path = b_.Settings().BgmFile;
  if (path.empty()) return;
  // The thread holds only the answer: left waiting, it outlives the dialog harmlessly.
  auto answer = std::make_shared<std::atomic<int>>(-1);
  std::thread([answer, path, separator = b_.Platform().process.PathSeparator()] {
    PosixFileStore files;
    *answer = TessalB::FileExistsWith(files, path, separator) ? 1 : 0;
  }).detach();
  auto* poll = new QTimer(this);
  poll->setInterval(20);
  connect(poll, &QTimer::timeout, this, [this, poll, answer, path] {
    if (*answer < 0) return;
    poll->deleteLater();
    SettingsRecord& s = b_.Settings();
    // There, or another file chosen meanwhile: nothing to forget.
    if (*answer == 1 || s.BgmFile != path) return;
    const int16_t kind = s.BgmKind;
    TessalB::ForgetMusicFile(s);
    lbl_Fname->setText(QString());
    if (musicChosen_) {
      s.BgmKind = kind;  // the user's own choice stands
    } else if (s.BgmKind != kind) {
      ShowMarks(s.BgmKind);
      PlaceMarkStop(s.BgmKind);
    }
  });
  poll->start();
}

void TessalP::InitButtons() {
  for (Command* c : findChildren<Command*>()) c->Initialize();
}

void TessalP::TileTexture(PictureBox& target) {
  QImage& img = target.Image();
  if (img.isNull() || Pic_Mbl.isNull()) return;
  const PixelView dst{reinterpret_cast<uint32_t*>(img.bits()), img.width(), img.height(),
                      img.bytesPerLine() / 4};
  const ConstPixelView src{reinterpret_cast<const uint32_t*>(Pic_Mbl.constBits()), Pic_Mbl.width(),
                           Pic_Mbl.height(), Pic_Mbl.bytesPerLine() / 4};
  for (const TilePoint& t : TilePositions(Pic_Mbl.width(), Pic_Mbl.height(), target.width(), target.height()))
    BlockCopy(dst, t.x, t.y, Pic_Mbl.width(), Pic_Mbl.height(), src, 0, 0);
  target.Client()->update();
}

void TessalP::PaintGradient() {
  QImage& img = Pic_C->Image();
  if (img.isNull()) return;
  const std::vector<RowColour> rows = GradientRows(img.height());
  QPainter p(&img);
  for (size_t i = 0; i < rows.size(); ++i) {
    p.setPen(QColor(rows[i].r, rows[i].g, rows[i].b));
    p.drawLine(0, static_cast<int>(i), img.width(), static_cast<int>(i));
  }
  p.end();
  Pic_C->Client()->update();
}

void TessalP::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PaintGradient();
}

bool TessalP::event(QEvent* e) {
  // Activation starts the preview, and so does the first show: a window manager that
  // keeps new windows from taking the focus may never activate the dialog.
  const bool starts = e->type() == QEvent::WindowActivate || e->type() == QEvent::Show;
  if (starts && !loopStarted_ && !loopQueued_ && PreviewRunning) {
    loopQueued_ = true;
    // The loop runs right after the event has been delivered, not inside it.
    QTimer::singleShot(0, this, [this] { RunPreviewLoop(); });
  }
  return QWidget::event(e);
}

void TessalP::RunPreviewLoop() {
  // Once per dialog: a later activation (after the file dialog, say) would otherwise
  // nest a second loop inside the first.
  if (loopStarted_) return;
  loopStarted_ = true;
  std::mt19937 random(static_cast<unsigned>(QTime::currentTime().msecsSinceStartOfDay() / 1000));
  preview_.SetWaveFreq(
      DialogPreview::WaveFreqFromRandom(std::uniform_real_distribution<double>(0.0, 1.0)(random)));
  FramePacer pacer(FramePacer::RefreshRateOf(screen()));
  const auto running = [this] { return PreviewRunning; };
  while (PreviewRunning) {
    DoTessal();
    p_.pump.DoEvents();
    if (!PreviewRunning) break;
    pacer.WaitForNextFrame(p_.pump, running);
  }
}

void TessalP::DoTessal() {
  if (pictbox_.empty()) return;
  preview_.DoTessal(pictbox_.data(), picture1_.data(), pictureStride_, pictureHeight_);
  PreviewPicture->repaint();
}

bool TessalP::SaveSettings() {
  const int error = tessal::SaveSettings(b_, HS_Max->value(), BGM_Repeat->currentText().toStdString());
  if (error == 0) return true;
  std::fputs(SaveFailureLine(b_.SettingsPath(), error).c_str(), stderr);
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Tessal"), Q(SaveFailureMessage(error)),
                  QMessageBox::Ok, this);
  box.setFont(UiFont());
  box.exec();
  return false;
}

void TessalP::SelectMusic(int index) {
  ShowMarks(index);
  b_.Settings().SetMusic(static_cast<MusicKind>(index));
  musicChosen_ = true;
  PlaceMarkStop(index);
}

void TessalP::ShowMarks(int selected) {
  for (int i = 0; i < kMusicKinds; ++i) {
    Img_BGM[i]->setPixmap(QPixmap::fromImage(Img_Opt[i == selected ? 1 : 0]));
    static_cast<FocusLabel*>(lbl_BGM[i])->SetChecked(i == selected);
  }
}

void TessalP::PlaceMarkStop(int kind) {
  // As an option group: the selected mark is the stop, the top one when none is.
  static_assert(std::size(kMarkOrder) == kMusicKinds);
  if (kind < 0 || kind >= kMusicKinds) kind = kMarkOrder[0];
  const bool hadFocus = std::any_of(lbl_BGM.begin(), lbl_BGM.end(), [](QLabel* l) { return l->hasFocus(); });
  lbl_BGM[kind]->setFocusPolicy(Qt::TabFocus);
  if (hadFocus) lbl_BGM[kind]->setFocus(Qt::OtherFocusReason);
  for (int i = 0; i < kMusicKinds; ++i)
    if (i != kind) lbl_BGM[i]->setFocusPolicy(Qt::NoFocus);
}

void TessalP::FocusMarks() {
  for (QLabel* l : lbl_BGM)
    if (l->focusPolicy() != Qt::NoFocus) l->setFocus(Qt::ShortcutFocusReason);
}

void TessalP::AddAccessKeys() {
  // The captions are drawn as they are, with no underlined letter: the keys are the
  // initials of what they reach, and the accessible names carry them.
  const auto key = [this](QKeyCombination k, auto action) {
    connect(new QShortcut(QKeySequence(k), this), &QShortcut::activated, this, action);
  };
  key(Qt::ALT | Qt::Key_S, [this] { Cmd_OK->Press(); });
  key(Qt::ALT | Qt::Key_C, [this] { Cmd_Can->Press(); });
  key(Qt::ALT | Qt::Key_N, [this] { SelectMusic(0); FocusMarks(); });
  key(Qt::ALT | Qt::Key_D, [this] { SelectMusic(1); FocusMarks(); });
  key(Qt::ALT | Qt::Key_M, [this] { SelectMusic(2); FocusMarks(); });
  key(Qt::ALT | Qt::Key_R, [this] { BGM_Repeat->setFocus(Qt::ShortcutFocusReason); });
  key(Qt::ALT | Qt::Key_F, [this] { Cmd_BGM->Press(); });
  key(Qt::ALT | Qt::Key_W, [this] { HS_Max->setFocus(Qt::ShortcutFocusReason); });
  key(Qt::ALT | Qt::Key_H, [this] { lbl_URL->setFocus(Qt::ShortcutFocusReason); });
}

void TessalP::DescribeForAssistiveTechnology() {
  Cmd_OK->SetDefault(true);
  Cmd_OK->SetAccessKey(QStringLiteral("Alt+S"));
  Cmd_Can->SetAccessKey(QStringLiteral("Alt+C"));
  Cmd_BGM->SetAccessKey(QStringLiteral("Alt+F"));
  Cmd_BGM->setAccessibleName(QString::fromUtf8("BGMﾌｧｲﾙを選ぶ"));
  const char* keys[] = {"Alt+N", "Alt+D", "Alt+M"};
  static_assert(std::size(keys) == kMusicKinds);
  for (int i = 0; i < kMusicKinds; ++i) {
    auto* label = static_cast<FocusLabel*>(lbl_BGM[i]);
    label->SetRole(FocusLabel::Kind::Option);
    label->SetPress([this, i] { SelectMusic(i); });
    label->setAccessibleDescription(QStringLiteral("BGM (%1)").arg(QString::fromLatin1(keys[i])));
    // The mark's picture says nothing the option does not.
    Img_BGM[i]->setAccessibleName(label->text());
  }
  auto* link = static_cast<FocusLabel*>(lbl_URL);
  link->SetRole(FocusLabel::Kind::Link);
  link->SetPress([this] { OpenHomePage(); });
  BGM_Repeat->setAccessibleName(lbl[2]->text());
  BGM_Repeat->lineEdit()->setAccessibleName(lbl[2]->text());
  lbl[2]->setBuddy(BGM_Repeat);
  HS_Max->setAccessibleName(lbl[0]->text());
  lbl[0]->setBuddy(HS_Max);
  lbl_Fname->setAccessibleName(QString::fromUtf8("BGMﾌｧｲﾙ"));
  Pictbox->setAccessibleName(QString::fromUtf8("プレビュー"));
}

void TessalP::keyPressEvent(QKeyEvent* e) {
  // What no control took: Return is the default button's, Escape the cancel button's.
  const auto mods = e->modifiers() & ~Qt::KeypadModifier;
  if (mods == Qt::NoModifier && !e->isAutoRepeat()) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      e->accept();
      Cmd_OK->Press();
      return;
    }
    if (e->key() == Qt::Key_Escape) {
      e->accept();
      Cmd_Can->Press();
      return;
    }
  }
  QWidget::keyPressEvent(e);
}

bool TessalP::MarkKey(int kind, QKeyEvent* e) {
  if ((e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
  int step = 0;
  switch (e->key()) {
    case Qt::Key_Up: case Qt::Key_Left: step = -1; break;
    case Qt::Key_Down: case Qt::Key_Right: step = 1; break;
    case Qt::Key_Space: SelectMusic(kind); return true;
    default: return false;
  }
  // Round the group, top to bottom, as an option group's arrows go.
  const auto at = std::find(std::begin(kMarkOrder), std::end(kMarkOrder), kind) - std::begin(kMarkOrder);
  const int next = kMarkOrder[(at + kMusicKinds + step) % kMusicKinds];
  SelectMusic(next);
  return true;
}

void TessalP::ChooseMusicFile() {
  OpenFileRequest request;
  request.owner = this;
  request.filterDescription = "BGMﾌｧｲﾙ (MP3 WAV)";
  request.filterPatterns = "*.MP3;*.WAV";
  request.fileBufferSize = 255;
  request.title = "ﾌｧｲﾙを開く";
  // The chosen file's folder, so a second look starts where the first ended.
  const std::string& current = b_.Settings().BgmFile;
  if (const size_t slash = current.rfind('/'); slash != std::string::npos)
    request.initialDir = current.substr(0, slash == 0 ? 1 : slash);
  std::string path;
  if (p_.files.GetOpenFileNameA(request, path) <= 0) return;
  b_.Settings().BgmFile = path;
  lbl_Fname->setText(Q(path));
}

void TessalP::OpenHomePage() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  p_.shell.ShellExecuteA(this, "open", lbl_URL->text().toStdString(), "", "", SW_SHOWNORMAL);
  QApplication::restoreOverrideCursor();
}

bool TessalP::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(e);
    for (int i = 0; i < kMusicKinds; ++i)
      if (watched == lbl_BGM[i] && MarkKey(i, key)) return true;
    const bool open = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                      key->key() == Qt::Key_Space;
    if (watched == lbl_URL && open && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      if (!key->isAutoRepeat()) OpenHomePage();
      return true;
    }
  }
  if (e->type() == QEvent::MouseButtonPress) {
    for (int i = 0; i < kMusicKinds; ++i) {
      if (watched == Img_BGM[i] || watched == lbl_BGM[i]) {
        SelectMusic(i);
        return true;
      }
    }
    if (watched == lbl_URL) {
      OpenHomePage();
      return true;
    }
  }
  return QWidget::eventFilter(watched, e);
}

void TessalP::Unload() { close(); }

void TessalP::closeEvent(QCloseEvent* e) {
  // Query unload, whatever the cause: the unload is never cancelled.
  e->accept();
  if (unloaded_) return;
  unloaded_ = true;
  PreviewRunning = false;
  ZoomClose(b_, this, p_.rects, p_.animator);
  // A click that comes in after the animation, before the window has gone from the
  // screen, must not reach "設定" (a save after Cancel) or "...".
  setEnabled(false);
  QTimer::singleShot(0, this, [this] { emit Closed(); });
}

}  // namespace tessal
