// Preview mode of the real program on an X display: the still inside a host window of the
// test suite, following the host's size and ending with it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>

#include <chrono>
#include <memory>

#include "startup/preview_window.h"
#include "support/e2e.h"

namespace tessal {
namespace {

using e2e::Child;
using e2e::TessalCopy;
using ::testing::HasSubstr;

// HostArea crops the screen at this same origin, so a host drawn anywhere else makes the picture
// comparisons fail.
constexpr int kHostX = 40;
constexpr int kHostY = 60;

// QImage equality also compares pixel formats, hence the conversion to RGB32 before Shows compares
// with a screen grab. A missing resource gives a null image, which the size check in SetUp
// catches.
QImage BuiltInPicture() {
  return QImage(QStringLiteral(":/tessal/preview.jpg")).convertToFormat(QImage::Format_RGB32);
}

// A window owned by a separate process, which prints the window's id on standard output. Being
// separate, it can be killed in mid-test, and the X server then destroys its window.
class Host {
 public:
  Host(int width, int height, const QString& title = QStringLiteral("preview host"))
      : child_(std::make_unique<Child>(qEnvironmentVariable("TESSAL_PREVIEW_HOST"),
                                       QStringList{QString::number(width), QString::number(height),
                                                   QString::number(kHostX),
                                                   QString::number(kHostY), title})) {
    QElapsedTimer t;
    t.start();
    while (id_ == 0 && t.elapsed() < 10000) {
      child_->Process().waitForReadyRead(200);
      // Empty or non-numeric output converts to 0, so 0 means no id yet and the loop goes on for
      // up to 10 seconds.
      id_ = child_->StdOut().trimmed().toULong();
    }
    // ASSERT macros cannot be used in a constructor; GoogleTest reports the exception as a failure
    // of the test.
    if (id_ == 0) throw std::runtime_error("the host window did not start");
  }
  unsigned long Id() const { return id_; }
  QString IdText() const { return QString::number(id_); }
  Child& Process() { return *child_; }
  void Kill() {
    child_->Process().kill();
    child_->WaitForExit(5000);
  }

 private:
  std::unique_ptr<Child> child_;
  unsigned long id_ = 0;
};

// What the screen shows where the host is.
QImage HostArea(QSize size) { return e2e::GrabRoot().copy(QRect(QPoint(kHostX, kHostY), size)); }

// Polls the screen until the host area shows `expected` (true) or time runs out.
bool Shows(const QImage& expected, int ms = 15000) {
  QElapsedTimer t;
  t.start();
  do {
    // The match is exact, pixel for pixel, so another window lying over the host also makes it
    // fail.
    if (HostArea(expected.size()) == expected) return true;
    e2e::SleepMs(100);
  } while (t.elapsed() < ms);
  return false;
}

class PreviewE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!e2e::HaveDisplay()) GTEST_SKIP() << "no X display";
    picture = BuiltInPicture();
    ASSERT_EQ(picture.size(), QSize(152, 112)) << "the built-in preview picture is missing";
  }
  // Splitting at the space makes "/p 123" two arguments, while "/p:123" stays one; the tests use
  // both forms.
  std::unique_ptr<Child> Preview(const TessalCopy& copy, const QString& args) {
    return std::make_unique<Child>(copy.Exe(), args.split(' '));
  }
  QImage picture;
  TessalCopy copy;
};

TEST_F(PreviewE2E, OneToOneInAHostOfThePictureSize) {
  Host host(152, 112);
  auto tessal = Preview(copy, "/p " + host.IdText());
  EXPECT_TRUE(Shows(picture)) << tessal->StdErr().toStdString();
  EXPECT_TRUE(tessal->Running());
}

TEST_F(PreviewE2E, StretchedEdgeToEdgeAndFollowsTheHost) {
  Host host(300, 200);
  auto tessal = Preview(copy, "/p:" + host.IdText());
  // The expected image comes from the program's own Stretch, so this checks size and placement,
  // not the quality of the scaling.
  const QImage big = TessalR::Stretch(picture, QSize(300, 200));
  ASSERT_TRUE(Shows(big)) << tessal->StdErr().toStdString();
  // Nothing of the host's black or the window's grey is left anywhere.
  const QImage shown = HostArea(QSize(300, 200));
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) {
      // The mask drops the alpha byte: opaque black 0xFF000000 becomes 0.
      const QRgb px = shown.pixel(x, y) & 0xFFFFFF;
      ASSERT_NE(px, 0u) << x << "," << y;
      ASSERT_NE(px, 0xC0C0C0u) << x << "," << y;
    }

  // The new size has another aspect ratio, 200:90 instead of 3:2, so a preview that kept its
  // proportions would fail.
  e2e::Xdo({"windowsize", host.IdText(), "200", "90"});
  EXPECT_TRUE(Shows(TessalR::Stretch(picture, QSize(200, 90))));
  EXPECT_TRUE(tessal->Running());
}

TEST_F(PreviewE2E, EndsWithinASecondWhenTheHostIsDestroyed) {
  Host host(152, 112);
  auto tessal = Preview(copy, "/p " + host.IdText());
  ASSERT_TRUE(Shows(picture)) << tessal->StdErr().toStdString();
  QElapsedTimer t;
  t.start();
  host.Kill();
  // The wait is longer than the one-second bound, so a slow end is reported by the time check
  // below.
  ASSERT_TRUE(tessal->WaitForExit(10000));
  EXPECT_LT(t.elapsed(), 1000);
  EXPECT_EQ(tessal->ExitCode(), 0);
}

TEST_F(PreviewE2E, EndsWhenTheHostIsUnmappedForGoodButNotForAMoment) {
  Host host(152, 112);
  auto tessal = Preview(copy, "/p " + host.IdText());
  ASSERT_TRUE(Shows(picture)) << tessal->StdErr().toStdString();

  // Hidden and shown again at once: the preview stays.
  e2e::Xdo({"windowunmap", host.IdText(), "windowmap", host.IdText()});
  // False means still running. 1.5 seconds outlasts the one-second bound for a lasting unmap
  // below, so a delayed end would show here.
  EXPECT_FALSE(tessal->WaitForExit(1500));
  EXPECT_TRUE(Shows(picture));

  QElapsedTimer t;
  t.start();
  e2e::Xdo({"windowunmap", host.IdText()});
  ASSERT_TRUE(tessal->WaitForExit(10000));
  EXPECT_LT(t.elapsed(), 1000);
  EXPECT_EQ(tessal->ExitCode(), 0);
}

TEST_F(PreviewE2E, BadHandlesEndWithAMessage) {
  Host host(20, 20);  // a window exists, but none of these names it
  // 4294967296 is 2^32, one past the largest 32-bit value, and would turn into 0 if cut to 32
  // bits.
  for (const QString& args : {QStringLiteral("/p 0"), QStringLiteral("/p abc"), QStringLiteral("/p"),
                              QStringLiteral("/p 99999999999"), QStringLiteral("/p 4294967296")}) {
    auto tessal = Preview(copy, args);
    ASSERT_TRUE(tessal->WaitForExit(10000)) << args.toStdString();
    EXPECT_NE(tessal->ExitCode(), 0) << args.toStdString();
    const QString err = tessal->StdErr();
    EXPECT_THAT(err.toStdString(), HasSubstr("preview")) << args.toStdString();
    // One newline means the message is a single line.
    EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
  }
  EXPECT_FALSE(QFileInfo::exists(copy.IniPath()));
}

TEST_F(PreviewE2E, GarbageSettingsChangeNothing) {
  static const char kGarbage[] = "\xef\xbb\xbf[Tessal\x00\x01\xff\r\nMaxSwell=zz\nBgm";
  // The size is taken from the array because the text holds a zero byte, where a plain C string
  // would end; minus one drops the terminator.
  const QByteArray garbage(kGarbage, sizeof kGarbage - 1);
  copy.WriteIni(garbage);
  // Rewriting the same bytes would pass the content check, so the modification time is compared
  // too.
  const QDateTime before = QFileInfo(copy.IniPath()).lastModified();
  Host host(152, 112);
  auto tessal = Preview(copy, "/p " + host.IdText());
  EXPECT_TRUE(Shows(picture)) << tessal->StdErr().toStdString();
  host.Kill();
  ASSERT_TRUE(tessal->WaitForExit(10000));
  EXPECT_EQ(copy.ReadIni(), garbage);
  EXPECT_EQ(QFileInfo(copy.IniPath()).lastModified(), before);
}

TEST_F(PreviewE2E, ARunningPreviewDoesNotStopAnotherOne) {
  Host first(152, 112);
  auto one = Preview(copy, "/p " + first.IdText());
  ASSERT_TRUE(Shows(picture)) << one->StdErr().toStdString();
  // Both hosts share one position, so the screen can only confirm the second preview; the first is
  // checked by its process alone.
  Host second(152, 112);  // placed over the first
  auto two = Preview(copy, "/p " + second.IdText());
  EXPECT_TRUE(Shows(picture)) << two->StdErr().toStdString();
  e2e::SleepMs(500);
  EXPECT_TRUE(one->Running());
  EXPECT_TRUE(two->Running());
}

TEST_F(PreviewE2E, AnOpenSaverWindowStopsAPreviewStart) {
  // The title is the one the saver's window bears. At 30x30 this window leaves the pixel read
  // below, (76, 56), uncovered.
  Host saver(30, 30, QStringLiteral("Tessal_Main"));
  Host host(152, 112);
  auto tessal = Preview(copy, "/p " + host.IdText());
  ASSERT_TRUE(tessal->WaitForExit(10000));
  // Status 0: giving way to a saver is a normal end, unlike a bad handle.
  EXPECT_EQ(tessal->ExitCode(), 0);
  // Nothing was drawn into the host: it is still black.
  EXPECT_EQ(HostArea(QSize(152, 112)).pixel(76, 56) & 0xFFFFFF, 0u);
}

}  // namespace
}  // namespace tessal
