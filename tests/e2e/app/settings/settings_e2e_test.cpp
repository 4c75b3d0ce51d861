// The settings dialog of the real tessal binary on the X display: it shows the values of
// its Tessal.ini, saves what the user chose, leaves the file alone when cancelled or
// closed, and its picture moves in waves.
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtGui/QImage>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "core/cp932.h"
#include "support/e2e.h"
#include "support/xcb_client.h"

namespace tessal::e2e {
namespace {

// Places inside the dialog's window, in pixels (no frame on a display without a window
// manager): the panel's inner area starts at (26, 26).
constexpr QPoint kPanel(26, 26);
const QRect kPreview(26, 182, 335, 143);
const QRect kRepeatBox(kPanel.x() + 116, kPanel.y() + 32, 41, 20);
const QPoint kRepeatText(kPanel.x() + 116 + 8, kPanel.y() + 32 + 10);
const QPoint kOk(284 + 40, 336 + 12);
const QPoint kCancel(200 + 40, 336 + 12);
QRect MarkRect(int kind) {
  const int top[3] = {52, 36, 68};
  return {kPanel.x() + 36, kPanel.y() + top[kind], 12, 12};
}
QPoint MarkLabel(int kind) { return MarkRect(kind).center() + QPoint(24, 0); }

QByteArray Ini(const QString& folder, const char* kind, const char* repeat) {
  const std::string text = std::string("[Section]\r\n最大のうねり= 35\r\nBGM区分=") + kind +
                           "\r\nBGMﾘﾋﾟｰﾄ=" + repeat + "\r\nBGMﾌｧｲﾙ=" + folder.toStdString() +
                           "/wave.mp3\r\n";
  return QByteArray::fromStdString(Utf8ToCp932(text));
}

// What a window manager does for the close box: WM_DELETE_WINDOW through WM_PROTOCOLS.
void SendDeleteWindow(unsigned long window) {
  XClient().SendDeleteWindow(static_cast<xcb_window_t>(window));
}

class SettingsDialogE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    QFile music(copy.Dir() + "/wave.mp3");
    ASSERT_TRUE(music.open(QIODevice::WriteOnly));
    music.write("ID3");
    music.close();
    // Keep the pointer off the buttons, so no hover look changes during the test.
    Xdo({"mousemove", "5", "5"});
  }

  // Starts the dialog and waits until it is shown and its opening animation is over.
  void Open() {
    dialog = std::make_unique<Child>(copy.Exe(), QStringList{"/c"});
    window = WaitForWindow(QString::fromUtf8("Tessalの設定"), 20000);
    ASSERT_NE(window, 0u) << dialog->StdErr().toStdString();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!e2e::Run("xwininfo", {"-id", QString::number(window)}).contains("IsViewable")) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the dialog never showed";
      SleepMs(50);
    }
    const QByteArray geometry = Xdo({"getwindowgeometry", "--shell", QString::number(window)});
    for (const QByteArray& line : geometry.split('\n')) {
      if (line.startsWith("X=")) origin.setX(line.mid(2).toInt());
      if (line.startsWith("Y=")) origin.setY(line.mid(2).toInt());
    }
    SleepMs(600);  // the outline animation and the first frames
  }

  QImage Shot(const QRect& inWindow) { return GrabRoot().copy(inWindow.translated(origin)); }

  void Click(QPoint inWindow) {
    const QPoint at = origin + inWindow;
    Xdo({"mousemove", QString::number(at.x()), QString::number(at.y())});
    SleepMs(150);
    Xdo({"click", "1"});
    SleepMs(150);
  }

  TessalCopy copy;
  std::unique_ptr<Child> dialog;
  unsigned long window = 0;
  QPoint origin;
};

// Whether the screen shows this built-in picture, pixel for pixel (screenshots carry a
// colour space of their own, which QImage's == would count as a difference).
bool Shows(const QImage& shot, const char* picture) {
  const QImage p = QImage(QString::fromLatin1(picture)).convertToFormat(QImage::Format_RGB32);
  if (p.isNull() || shot.size() != p.size()) return false;
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x)
      if ((shot.pixel(x, y) & 0xFFFFFF) != (p.pixel(x, y) & 0xFFFFFF)) return false;
  return true;
}

TEST_F(SettingsDialogE2E, ShowsTheFileAndSavesTheUsersChoice) {
  copy.WriteIni(Ini(copy.Dir(), " 1", " 3"));
  Open();
  EXPECT_TRUE(Shows(Shot(MarkRect(1)), ":/tessal/option_on.bmp"));
  EXPECT_TRUE(Shows(Shot(MarkRect(0)), ":/tessal/option_off.bmp"));
  EXPECT_TRUE(Shows(Shot(MarkRect(2)), ":/tessal/option_off.bmp"));

  Click(MarkLabel(2));
  EXPECT_TRUE(Shows(Shot(MarkRect(2)), ":/tessal/option_on.bmp"));
  Click(kRepeatText);
  Xdo({"key", "ctrl+a", "BackSpace"});
  Xdo({"type", "12"});
  Click(kOk);
  ASSERT_TRUE(dialog->WaitForExit(20000));
  EXPECT_EQ(copy.ReadIni(), Ini(copy.Dir(), " 2", " 12"));
}

TEST_F(SettingsDialogE2E, CancelAndTheCloseBoxLeaveTheFileAsItWas) {
  for (const bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "cancel");
    const QByteArray before = Ini(copy.Dir(), " 1", " 3");
    copy.WriteIni(before);
    Open();
    Click(MarkLabel(2));
    if (closeBox)
      SendDeleteWindow(window);
    else
      Click(kCancel);
    ASSERT_TRUE(dialog->WaitForExit(20000));
    EXPECT_EQ(copy.ReadIni(), before);
  }
}

// The closing animation holds the dialog as it goes: a click that lands on "設定" while
// the outline shrinks after "ｷｬﾝｾﾙ" or the close box saves nothing.
TEST_F(SettingsDialogE2E, AClickDuringTheClosingAnimationIsNotHandled) {
  for (const bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "cancel");
    const QByteArray before = Ini(copy.Dir(), " 1", " 3");
    copy.WriteIni(before);
    Open();
    Click(MarkLabel(2));  // a choice that a save would write
    const QPoint cancel = origin + kCancel, ok = origin + kOk;
    const QStringList clickOk{"mousemove", QString::number(ok.x()), QString::number(ok.y()),
                              "click", "1"};
    if (closeBox) {
      SendDeleteWindow(window);
      Xdo(clickOk);
    } else {
      // One xdotool run: the second click follows the first within a few milliseconds.
      Xdo(QStringList{"mousemove", QString::number(cancel.x()), QString::number(cancel.y()),
                      "click", "1"} + clickOk);
    }
    ASSERT_TRUE(dialog->WaitForExit(20000));
    EXPECT_EQ(copy.ReadIni(), before);
  }
}

TEST_F(SettingsDialogE2E, OnlyThePreviewPictureMoves) {
  copy.WriteIni(Ini(copy.Dir(), " 0", " 0"));
  Open();
  const QRect whole(0, 0, 388, 400);
  const QImage a = Shot(whole);
  SleepMs(300);
  const QImage b = Shot(whole);
  ASSERT_EQ(a.size(), b.size());
  int inside = 0, outside = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) == b.pixel(x, y)) continue;
      // The text cursor of the repeat box blinks.
      if (kRepeatBox.contains(x, y)) continue;
      ++(kPreview.contains(x, y) ? inside : outside);
    }
  EXPECT_GT(inside, 500);
  EXPECT_EQ(outside, 0);
}

}  // namespace
}  // namespace tessal::e2e
