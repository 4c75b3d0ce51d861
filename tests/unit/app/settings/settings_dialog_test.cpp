#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QToolTip>
#include <QtGui/QHelpEvent>
#include <QtGui/QKeySequence>

#include <cstring>
#include <functional>

#include "core/text/cp932.h"
#include "ui/event_pump.h"
#include "core/dialog/dialog_logic.h"
#include "app/settings/home_page.h"
#include "app/settings/settings_dialog.h"
#include "core/dialog/zoom.h"
#include "doubles/fake_file_chooser.h"
#include "doubles/fake_pointer_query.h"
#include "doubles/fake_rect_animator.h"
#include "doubles/fake_shell_open.h"
#include "doubles/startup_fixture.h"
#include "dialog_fixture.h"

namespace tessal {
namespace {

using ::testing::ElementsAre;
using test::FakeAnimator;
using test::FakeFiles;
using test::FakePointer;
using test::FakeRects;
using test::FakeShell;

// ---- arithmetic -----------------------------------------------------------------------

TEST(DialogArithmetic, FormSizeAndPlaceOnA1024By768Screen) {
  const FormPlacement p = PlaceForm(388, 400, 15, 15, 1024 * 15, 768 * 15);
  EXPECT_DOUBLE_EQ(p.width, 5940);
  EXPECT_DOUBLE_EQ(p.height, 6405);
  EXPECT_DOUBLE_EQ(p.left, 4710);
  EXPECT_DOUBLE_EQ(p.top, 1705);
}

TEST(DialogArithmetic, GradientRows) {
  const auto rows = GradientRows(400);
  ASSERT_EQ(rows.size(), 401u);
  EXPECT_EQ(rows[0], (RowColour{0, 0, 30}));
  EXPECT_EQ(rows[100], (RowColour{156, 156, 186}));
  EXPECT_EQ(rows[200], (RowColour{220, 220, 250}));
  EXPECT_EQ(rows[400].b - rows[400].r, 30);
  EXPECT_LT(rows[400].r, 2);
}

TEST(DialogArithmetic, TexturePositionsPassTheEdgeOnceInEachDirection) {
  std::vector<TilePoint> expected;
  for (int x : {0, 579})
    for (int y = 0; y <= 147; y += 21) expected.push_back({x, y});
  EXPECT_EQ(TilePositions(579, 21, 337, 145), expected);
  EXPECT_TRUE(TilePositions(0, 21, 337, 145).empty());
}

// ---- the zoom animation -----------------------------------------------------------------

TEST(Zoom, OpensFromThePointerAndClosesBackToIt) {
  test::StartupFixture f;
  FakePointer pointer;
  FakeRects rects;
  FakeAnimator animator;
  RememberPointer(f.b, pointer);
  ZoomOpen(f.b, &rects, rects, animator);
  pointer.px = 10;  // the point is not read again
  ZoomClose(f.b, &rects, rects, animator);
  ASSERT_EQ(animator.calls.size(), 2u);
  EXPECT_EQ(animator.calls[0].kind, IDANI_CAPTION);
  EXPECT_EQ(animator.calls[0].from, (ScreenRect{500, 300, 500, 300}));
  EXPECT_EQ(animator.calls[0].to, (ScreenRect{314, 113, 710, 540}));
  EXPECT_EQ(animator.calls[1].from, (ScreenRect{314, 113, 710, 540}));
  EXPECT_EQ(animator.calls[1].to, (ScreenRect{500, 300, 500, 300}));
}

TEST(Zoom, PointerThatCannotBeRead) {
  struct Case {
    bool ok;
    int x, y;
    int16_t wantX, wantY;
  } const cases[] = {{false, 500, 300, 0, 0}, {true, 40000, 300, 0, 300}, {true, -5, -70000, -5, 0}};
  for (const Case& c : cases) {
    test::StartupFixture f;
    FakePointer pointer;
    pointer.ok = c.ok;
    pointer.px = c.x;
    pointer.py = c.y;
    RememberPointer(f.b, pointer);
    EXPECT_EQ(f.b.CursorX, c.wantX) << c.x;
    EXPECT_EQ(f.b.CursorY, c.wantY) << c.y;
  }
}

// ---- saving -------------------------------------------------------------------------------


TEST(SaveSettings, FourWritesInOrderWithTheRepeatTextRule) {
  struct Case {
    const char* text;
    const char* written;
  } const cases[] = {{"5", " 5"}, {"", " 0"}, {"2.5", " 2"}, {"3.5", " 4"}, {"abc", " 0"},
                     {"12", " 12"}, {" 7 ", " 7"}, {"99999", " 3"}, {"-2", "-2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    test::StartupFixture f;
    f.b.Settings() = {30, 5, 1, 1, 3, "/music/wave.mp3"};
    SaveSettings(f.b, 35, c.text);
    EXPECT_THAT(Writes(f.profile), ElementsAre("最大のうねり= 35", "BGM区分= 1",
                                               std::string("BGMﾘﾋﾟｰﾄ=") + c.written,
                                               "BGMﾌｧｲﾙ=/music/wave.mp3"));
    EXPECT_EQ(f.b.Settings().MaxSwell, 30);
    for (const auto& w : f.profile.writes) {
      EXPECT_EQ(w.section, "Section");
      EXPECT_EQ(w.path, "/opt/tessal/Tessal.ini");
    }
  }
}

TEST(SaveSettings, KeysAreCodePage932AndAnEmptyFileIsWrittenEmpty) {
  test::StartupFixture f;
  f.b.Settings() = {30, 5, 1, 2, 0, ""};
  SaveSettings(f.b, 20, "");
  ASSERT_EQ(f.profile.writes.size(), 4u);
  EXPECT_EQ(f.profile.writes[0].key, "\x8D\xC5\x91\xE5\x82\xCC\x82\xA4\x82\xCB\x82\xE8");
  EXPECT_EQ(f.profile.writes[2].key, "BGM\xD8\xCB\xDF\xB0\xC4");
  EXPECT_EQ(f.profile.writes[3].key, "BGM\xCC\xA7\xB2\xD9");
  EXPECT_EQ(f.profile.writes[3].value, "");
  EXPECT_EQ(f.profile.writes[1].value, " 2");
}

// ---- the dialog on the offscreen platform ------------------------------------------------

TEST(Dialog, LoadsTheValuesOfTheSettings) {
  struct Case {
    SettingsRecord s;
    int slider;
    const char* label;
    int mark;
    const char* repeat;
  } const cases[] = {
      {{30, 5, 1, 0, 0, ""}, 30, "30", 0, ""},                 // the file's defaults
      {{100, 5, 1, 1, 3, "/m/a.mp3"}, 20, "100", 1, "3"},      // outside the slider's range
      {{50, 5, 1, 2, 12, "/m/b.wav"}, 50, "50", 2, "12"},
      {{-5, 5, 1, 7, 0, ""}, 20, "-5", -1, ""},                // no mark for BgmKind 7
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    DialogFixture f;
    TessalP& d = f.Open(c.s);
    EXPECT_EQ(d.HS_Max->value(), c.slider);
    EXPECT_EQ(d.HS_Max->minimum(), 20);
    EXPECT_EQ(d.HS_Max->maximum(), 50);
    EXPECT_EQ(d.lbl_Max->text(), QString::fromUtf8(c.label));
    EXPECT_EQ(f.Selected(), c.mark);
    EXPECT_EQ(d.BGM_Repeat->currentText(), QString::fromUtf8(c.repeat));
    EXPECT_EQ(d.lbl_Fname->text(), QString::fromStdString(c.s.BgmFile));
    ASSERT_GE(d.BGM_Repeat->count(), 31);
    EXPECT_EQ(d.BGM_Repeat->itemText(0), QString());
    EXPECT_EQ(d.BGM_Repeat->itemText(12), QStringLiteral("12"));
    EXPECT_TRUE(d.PreviewRunning);
  }
}

// The file is looked at after the dialog shows (a file system that does not answer
// must not hold it); a missing one is then forgotten as the settings' rule says, unless
// the user has chosen a music source meanwhile.
TEST(Dialog, AMissingMusicFileIsForgottenOnceLookedAt) {
  QTemporaryDir dir;
  const std::string there = dir.filePath("there.mp3").toStdString();
  QFile file(QString::fromStdString(there));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  DialogFixture missing, chosen, kept;
  missing.Open({30, 5, 1, 2, 0, "/no/such/a.mp3"});
  EXPECT_EQ(missing.dialog->lbl_Fname->text(), QStringLiteral("/no/such/a.mp3"));
  EXPECT_EQ(missing.Selected(), 2);
  chosen.Open({30, 5, 1, 2, 0, "/no/such/a.mp3"});
  chosen.dialog->SelectMusic(2);
  kept.Open({30, 5, 1, 2, 0, there});

  // QTRY_* report to Qt's test log, not here: a loop of our own.
  const auto eventually = [](const std::function<bool()>& condition) {
    for (int i = 0; i < 1000 && !condition(); ++i) QTest::qWait(10);
    return condition();
  };
  ASSERT_TRUE(eventually([&] { return missing.dialog->lbl_Fname->text().isEmpty(); }));
  EXPECT_EQ(missing.Selected(), 0);
  EXPECT_EQ(missing.start.b.Settings().BgmKind, 0);
  EXPECT_EQ(missing.start.b.Settings().BgmFile, "");
  ASSERT_TRUE(eventually([&] { return chosen.dialog->lbl_Fname->text().isEmpty(); }));
  EXPECT_EQ(chosen.Selected(), 2);
  EXPECT_EQ(chosen.start.b.Settings().BgmKind, 2);
  // A file that is there changes nothing; nothing is to be seen, so the wait is bounded.
  QTest::qWait(200);
  EXPECT_EQ(kept.dialog->lbl_Fname->text(), QString::fromStdString(there));
  EXPECT_EQ(kept.Selected(), 2);
  EXPECT_EQ(kept.start.b.Settings().BgmFile, there);
}

TEST(Dialog, LayoutCaptionAndOpeningAnimation) {
  DialogFixture f;
  TessalP& d = f.Open({30, 5, 1, 0, 0, ""});
  EXPECT_EQ(d.windowTitle(), QString::fromUtf8("Tessalの設定"));
  EXPECT_EQ(d.size(), QSize(388, 400));
  EXPECT_FALSE(d.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(d.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(d.windowIcon().isNull());
  EXPECT_EQ(d.PreviewPicture->size(), QSize(335, 143));
  EXPECT_EQ(d.Pic_1->geometry(), QRect(24, 24, 337, 145));
  EXPECT_EQ(d.Cmd_OK->geometry(), QRect(284, 336, 81, 25));
  EXPECT_EQ(d.Cmd_Can->geometry(), QRect(200, 336, 81, 25));
  EXPECT_EQ(d.Cmd_BGM->geometry(), QRect(116, 64, 37, 21));
  EXPECT_EQ(d.Cmd_OK->Caption(), QString::fromUtf8("設定"));
  EXPECT_EQ(d.Cmd_BGM->Caption(), QStringLiteral("..."));
  EXPECT_TRUE(d.Cmd_OK->EnabledFlag());
  EXPECT_EQ(d.Cmd_OK->Mode(), CommandMode::Idle);  // Initialize has run
  EXPECT_EQ(d.lbl_URL->text(), HomePage());
  // Sized to its text where the design puts it, and inside the dialog: the whole address shows.
  EXPECT_EQ(d.lbl_URL->pos(), QPoint(24, 368));
  EXPECT_LE(d.lbl_URL->geometry().right(), d.Pic_C->width() - 1);
  EXPECT_TRUE(d.lbl_URL->font().underline());
  EXPECT_EQ(d.lbl_URL->cursor().shape(), Qt::BitmapCursor);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(d.x(), screen.left() + (screen.width() - 396) / 2);
  EXPECT_EQ(d.y(), screen.top() + static_cast<int>((screen.height() - 427) / 3.0));
  ASSERT_EQ(f.animator.calls.size(), 1u);
  EXPECT_EQ(f.animator.calls[0].from, (ScreenRect{500, 300, 500, 300}));
  EXPECT_EQ(f.animator.calls[0].to, f.rects.rect);
  EXPECT_FALSE(d.isVisible());  // the animation runs before the window shows
}

TEST(Dialog, BackgroundGradientAndTexture) {
  DialogFixture f;
  TessalP& d = f.Open({30, 5, 1, 0, 0, ""});
  d.PaintGradient();
  const QImage& back = d.Pic_C->Image();
  EXPECT_EQ(back.pixel(5, 0), qRgb(0, 0, 30));
  EXPECT_EQ(back.pixel(300, 100), qRgb(156, 156, 186));
  EXPECT_EQ(back.pixel(387, 200), qRgb(220, 220, 250));
  // The panel's image is the strip repeated down its height.
  const QImage& panel = d.Pic_1->Image();
  for (int y : {0, 20, 21, 140})
    for (int x : {0, 100, 332})
      EXPECT_EQ(panel.pixel(x, y), d.Pic_Mbl.pixel(x, y % 21)) << x << "," << y;
}

TEST(Dialog, MusicChoiceFileChooserAndSlider) {
  DialogFixture f;
  TessalP& d = f.Open({30, 5, 1, 0, 4, "/m/old.mp3"});
  QTest::mousePress(d.lbl_BGM[2], Qt::RightButton);
  EXPECT_EQ(f.start.b.Settings().BgmKind, 2);
  EXPECT_EQ(f.Selected(), 2);
  QTest::mousePress(d.Img_BGM[1], Qt::LeftButton);
  EXPECT_EQ(f.start.b.Settings().BgmKind, 1);
  EXPECT_EQ(f.Selected(), 1);
  EXPECT_EQ(f.start.b.Settings().BgmFile, "/m/old.mp3");

  d.ChooseMusicFile();  // cancelled: nothing changes
  EXPECT_EQ(d.lbl_Fname->text(), QStringLiteral("/m/old.mp3"));
  f.files.answer = "/m/ﾃｽﾄ.WAV";
  d.ChooseMusicFile();
  EXPECT_EQ(f.start.b.Settings().BgmFile, "/m/ﾃｽﾄ.WAV");
  EXPECT_EQ(d.lbl_Fname->text(), QString::fromUtf8("/m/ﾃｽﾄ.WAV"));
  EXPECT_EQ(f.start.b.Settings().BgmKind, 1);
  EXPECT_EQ(f.Selected(), 1);
  ASSERT_EQ(f.files.requests.size(), 2u);
  const OpenFileRequest& r = f.files.requests[0];
  EXPECT_EQ(r.filterDescription, "BGMﾌｧｲﾙ (MP3 WAV)");
  EXPECT_EQ(r.filterPatterns, "*.MP3;*.WAV");
  EXPECT_EQ(r.title, "ﾌｧｲﾙを開く");
  EXPECT_EQ(r.fileBufferSize, 255u);
  EXPECT_EQ(r.owner, static_cast<const void*>(&d));

  d.HS_Max->setValue(42);
  EXPECT_EQ(d.lbl_Max->text(), QStringLiteral("30"));  // the label keeps the loaded value
}

// The swell from the keyboard and the mouse, one step at a time: Tab reaches the
// slider, the arrows and PageUp/PageDown move it by 1, a click in the trough by 1.
TEST(Dialog, SliderIsATabStopAndMovesByOne) {
  DialogFixture f;
  TessalP& d = f.Open({30, 5, 1, 0, 0, ""});
  d.PreviewRunning = false;  // no preview loop: the test drives the events itself
  d.show();
  QApplication::setActiveWindow(&d);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  d.BGM_Repeat->setFocus(Qt::TabFocusReason);
  for (int i = 0; i < 10 && !d.HS_Max->hasFocus(); ++i)
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_TRUE(d.HS_Max->hasFocus());
  // The focus shows on the thumb.
  const QImage focused = d.HS_Max->grab().toImage();
  d.BGM_Repeat->setFocus(Qt::TabFocusReason);
  EXPECT_NE(d.HS_Max->grab().toImage(), focused);
  d.HS_Max->setFocus(Qt::TabFocusReason);
  // The keys of a window-system scroll bar: Left, Up and PageUp towards the minimum.
  const struct {
    Qt::Key key;
    int value;
  } keys[] = {{Qt::Key_Right, 31}, {Qt::Key_PageDown, 32}, {Qt::Key_Down, 33}, {Qt::Key_Left, 32},
              {Qt::Key_PageUp, 31}, {Qt::Key_Up, 30}, {Qt::Key_End, 50}, {Qt::Key_Home, 20}};
  for (const auto& k : keys) {
    QTest::keyClick(d.HS_Max, k.key);
    EXPECT_EQ(d.HS_Max->value(), k.value) << QKeySequence(k.key).toString().toStdString();
  }
  // A click in the trough beside the thumb, at either end of the range.
  const int arrow = d.HS_Max->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, d.HS_Max);
  const int mid = d.HS_Max->height() / 2;
  // Sent straight: QTest would add the buttons that other tests left held.
  const auto click = [&](int x) {
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
      QMouseEvent e(type, QPointF(x, mid), d.HS_Max->mapToGlobal(QPointF(x, mid)), Qt::LeftButton,
                    held, Qt::NoModifier);
      QApplication::sendEvent(d.HS_Max, &e);
    }
  };
  click(d.HS_Max->width() - arrow - 2);
  EXPECT_EQ(d.HS_Max->value(), 21);
  d.HS_Max->setValue(50);
  click(arrow + 1);
  EXPECT_EQ(d.HS_Max->value(), 49);
  EXPECT_EQ(d.lbl_Max->text(), QStringLiteral("30"));  // the label keeps the loaded value
}

// A long path gives way at its start, so the file's own name shows; the tool tip holds
// the whole path.
TEST(Dialog, FileLabelKeepsTheEndOfALongPathInView) {
  DialogFixture f;
  const std::string longPath = "/home/someone/a folder with a long name/another one/Music/曲.mp3";
  TessalP& d = f.Open({30, 5, 1, 2, 0, longPath});
  const QString whole = QString::fromStdString(longPath);
  EXPECT_EQ(d.lbl_Fname->text(), whole);
  const QString shown = d.lbl_Fname->ShownText();
  EXPECT_TRUE(shown.startsWith(QChar(0x2026))) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(QString::fromUtf8("/Music/曲.mp3"))) << shown.toStdString();
  EXPECT_LE(d.lbl_Fname->fontMetrics().horizontalAdvance(shown), d.lbl_Fname->contentsRect().width());
  d.show();
  QHelpEvent tip(QEvent::ToolTip, QPoint(5, 5), d.lbl_Fname->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(d.lbl_Fname, &tip);
  EXPECT_EQ(QToolTip::text(), whole);
  QToolTip::hideText();
  // A path that fits shows whole.
  f.files.answer = "/m/曲.wav";
  d.ChooseMusicFile();
  EXPECT_EQ(d.lbl_Fname->ShownText(), QString::fromUtf8("/m/曲.wav"));
}

// The repeat box keeps its laid-out 41 x 20 pixels, but its arrow is a scroll bar's
// width, so two digits show in the text; its list opens wide enough for its entries
// beside the list's scroll bar.
TEST(Dialog, RepeatBoxShowsTwoDigitsAndItsListItsEntries) {
  DialogFixture f;
  TessalP& d = f.Open({30, 5, 1, 1, 28, ""});
  d.PreviewRunning = false;
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  EXPECT_EQ(d.BGM_Repeat->geometry(), QRect(116, 32, 41, 20));
  const QLineEdit* text = d.BGM_Repeat->lineEdit();
  EXPECT_GE(text->width(), text->fontMetrics().horizontalAdvance(QStringLiteral("28")) + 6);
  d.BGM_Repeat->showPopup();
  const QAbstractItemView* list = d.BGM_Repeat->view();
  ASSERT_TRUE(list->isVisible());
  EXPECT_GE(list->viewport()->width(), list->fontMetrics().horizontalAdvance(QStringLiteral("30")) + 6);
  EXPECT_GE(list->width(), d.BGM_Repeat->width());
  d.BGM_Repeat->hidePopup();
}

TEST(Dialog, OkSavesWhatTheControlsShowThenCloses) {
  DialogFixture f;
  TessalP& d = f.Open({100, 5, 1, 0, 0, ""});
  bool closed = false;
  QObject::connect(&d, &TessalP::Closed, [&] { closed = true; });
  d.show();
  QTest::mousePress(d.lbl_BGM[2], Qt::LeftButton);
  d.BGM_Repeat->lineEdit()->setText(QStringLiteral("abc"));
  QTest::mouseClick(d.Cmd_OK, Qt::LeftButton);
  EXPECT_THAT(Writes(f.start.profile),
              ElementsAre("最大のうねり= 20", "BGM区分= 2", "BGMﾘﾋﾟｰﾄ= 0", "BGMﾌｧｲﾙ="));
  EXPECT_FALSE(d.isVisible());
  EXPECT_FALSE(d.PreviewRunning);
  ASSERT_EQ(f.animator.calls.size(), 2u);
  EXPECT_EQ(f.animator.calls[1].from, f.rects.rect);
  EXPECT_EQ(f.animator.calls[1].to, (ScreenRect{500, 300, 500, 300}));
  QTRY_VERIFY(closed);
}

// A save that fails says so in a box with the system's reason and on standard error,
// and the dialog stays open with the user's choices, so they can fix the cause; the
// next OK that works saves them and closes.
TEST(Dialog, AFailedSaveSaysWhyAndKeepsTheDialogOpen) {
  DialogFixture f;
  TessalP& d = f.Open({30, 5, 1, 0, 0, ""});
  d.show();
  QString box;
  QTimer answer;
  answer.setInterval(20);
  QObject::connect(&answer, &QTimer::timeout, [&] {
    if (auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      box = b->text();
      b->accept();
    }
  });
  answer.start();
  // The button is pressed inside the running preview loop, as the user presses it (the
  // hover timer runs there, so the button's own click is raised directly).
  QTimer::singleShot(50, &d, [&] {
    QTest::mousePress(d.lbl_BGM[2], Qt::LeftButton);
    d.BGM_Repeat->lineEdit()->setText(QStringLiteral("7"));
    f.start.profile.failWith = ENOSPC;
    ::testing::internal::CaptureStderr();
    emit d.Cmd_OK->Click();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(box, QString::fromUtf8("設定を保存できませんでした。\n") +
                       QString::fromLocal8Bit(std::strerror(ENOSPC)));
    // The first line (the offscreen platform may add a note of its own).
    EXPECT_EQ(err.substr(0, err.find('\n') + 1),
              "tessal: cannot save the settings to /opt/tessal/Tessal.ini: " +
                       std::string(std::strerror(ENOSPC)) + "\n");
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.PreviewRunning);
    EXPECT_EQ(f.animator.calls.size(), 1u);  // no closing animation
    EXPECT_EQ(f.Selected(), 2);
    EXPECT_EQ(d.BGM_Repeat->currentText(), QStringLiteral("7"));

    f.start.profile.failWith = 0;
    box.clear();
    emit d.Cmd_OK->Click();
  });
  d.RunPreviewLoop();
  EXPECT_TRUE(box.isEmpty());
  EXPECT_THAT(Writes(f.start.profile),
              ElementsAre("最大のうねり= 30", "BGM区分= 2", "BGMﾘﾋﾟｰﾄ= 7", "BGMﾌｧｲﾙ="));
  EXPECT_FALSE(d.isVisible());
}

TEST(Dialog, CancelAndTheCloseBoxSaveNothingButAnimate) {
  for (const bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "cancel");
    DialogFixture f;
    TessalP& d = f.Open({30, 5, 1, 0, 0, ""});
    d.show();
    if (closeBox)
      d.close();
    else
      QTest::mouseClick(d.Cmd_Can, Qt::LeftButton);
    EXPECT_TRUE(f.start.profile.writes.empty());
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(d.PreviewRunning);
    ASSERT_EQ(f.animator.calls.size(), 2u);
    EXPECT_EQ(f.animator.calls[1].to, (ScreenRect{500, 300, 500, 300}));
  }
}

TEST(Dialog, HomePageOpensThroughTheShellUnderTheHourglass) {
  DialogFixture f;
  TessalP& d = f.Open({30, 5, 1, 0, 0, ""});
  QTest::mousePress(d.lbl_URL, Qt::MiddleButton);
  EXPECT_THAT(f.shell.calls, ElementsAre("open|" + HomePage().toStdString() + "|||1|owner"));
  EXPECT_EQ(f.shell.cursorDuringCall, Qt::WaitCursor);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// A window manager that keeps new windows from the focus never activates the dialog:
// the preview starts on the first show all the same.
TEST(Dialog, PreviewStartsOnShowWithoutActivation) {
  struct NoActivation : QObject {
    bool eventFilter(QObject*, QEvent* e) override { return e->type() == QEvent::WindowActivate; }
  } noActivation;
  DialogFixture f;
  TessalP& d = f.Open({30, 5, 1, 0, 0, ""});
  d.installEventFilter(&noActivation);
  bool closed = false;
  int framesAtClose = 0;
  QObject::connect(&d, &TessalP::Closed, [&] { closed = true; });
  QTimer::singleShot(300, &d, [&] {
    framesAtClose = d.Preview().PreviewPhase();
    d.Unload();
  });
  d.show();
  QTRY_VERIFY(closed);
  EXPECT_TRUE(d.PreviewLoopStarted());
  EXPECT_GE(framesAtClose, 2);
}

TEST(Dialog, PreviewLoopDrawsFramesUntilTheWindowCloses) {
  DialogFixture f;
  TessalP& d = f.Open({30, 5, 1, 0, 0, ""});
  d.show();
  const std::vector<uint8_t> source = d.Picture1();
  QTimer::singleShot(300, &d, [&] { d.Unload(); });
  d.RunPreviewLoop();  // returns once the close has cleared PreviewRunning
  EXPECT_FALSE(d.PreviewRunning);
  const int frames = d.Preview().PreviewPhase();
  EXPECT_GE(frames, 2);
  // Paced to the display: nowhere near the thousands an unpaced loop draws.
  EXPECT_LT(frames, 200);
  EXPECT_EQ(d.Picture1(), source);  // the source is never written
  const QImage& shown = d.PictboxImage();
  int changed = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x)
      changed += shown.pixelIndex(x, y) != source[static_cast<size_t>(y) * 336 + x];
  EXPECT_GT(changed, 1000);
}

}  // namespace
}  // namespace tessal
