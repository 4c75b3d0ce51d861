// Preview mode of the real program on an X display: the still inside a host window of the
// test suite, following the host's size and ending with it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>

#include "app/preview/preview_window.h"
#include "support/e2e.h"
#include "support/xcb_client.h"

namespace tessal {
namespace {

using e2e::Child;
using e2e::TessalCopy;
using ::testing::HasSubstr;

constexpr int kHostX = 40;
constexpr int kHostY = 60;

QImage BuiltInPicture() {
  return QImage(QStringLiteral(":/tessal/preview.jpg")).convertToFormat(QImage::Format_RGB32);
}

class Host {
 public:
  Host(int width, int height, const QString& title = QStringLiteral("preview host"),
       QPoint at = QPoint(kHostX, kHostY))
      : child_(std::make_unique<Child>(qEnvironmentVariable("TESSAL_PREVIEW_HOST"),
                                       QStringList{QString::number(width), QString::number(height),
                                                   QString::number(at.x()),
                                                   QString::number(at.y()), title})) {
    QElapsedTimer t;
    t.start();
    while (id_ == 0 && t.elapsed() < 10000) {
      child_->Process().waitForReadyRead(200);
      id_ = child_->StdOut().trimmed().toULong();
    }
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
QImage HostArea(QSize size, QPoint at = QPoint(kHostX, kHostY)) {
  return e2e::GrabRoot().copy(QRect(at, size));
}

// How far two pictures of one size are apart: pixels that differ, largest difference
// (empty when they are the same). Only the colours count: a grab and a decoded file may
// differ in their image format's details.
std::string Difference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return "the sizes differ";
  int count = 0, worst = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
      if (d) ++count;
      worst = std::max(worst, d);
    }
  if (count == 0) return {};
  return std::to_string(count) + " pixels differ, by up to " + std::to_string(worst);
}

// Polls the screen until the host area shows `expected` or time runs out.
::testing::AssertionResult Shows(const QImage& expected, QPoint at = QPoint(kHostX, kHostY),
                                 int ms = 15000) {
  QElapsedTimer t;
  t.start();
  std::string diff;
  do {
    diff = Difference(HostArea(expected.size(), at), expected);
    if (diff.empty()) return ::testing::AssertionSuccess();
    e2e::SleepMs(100);
  } while (t.elapsed() < ms);
  return ::testing::AssertionFailure() << diff;
}

class PreviewE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!e2e::HaveDisplay()) GTEST_SKIP() << "no X display";
    picture = BuiltInPicture();
    ASSERT_EQ(picture.size(), QSize(152, 112)) << "the built-in preview picture is missing";
  }
  std::unique_ptr<Child> Preview(const QString& args) {
    return std::make_unique<Child>(copy.Exe(), args.split(' '));
  }
  QImage picture;
  TessalCopy copy;
};

TEST_F(PreviewE2E, OneToOneInAHostOfThePictureSize) {
  Host host(152, 112);
  auto tessal = Preview("/p " + host.IdText());
  EXPECT_TRUE(Shows(picture)) << tessal->StdErr().toStdString();
  EXPECT_TRUE(tessal->Running());
}

TEST_F(PreviewE2E, StretchedEdgeToEdgeAndFollowsTheHost) {
  Host host(300, 200);
  auto tessal = Preview("/p:" + host.IdText());
  const QImage big = TessalR::Stretch(picture, QSize(300, 200));
  ASSERT_TRUE(Shows(big)) << tessal->StdErr().toStdString();
  // Nothing of the host's black or the window's grey is left anywhere.
  const QImage shown = HostArea(QSize(300, 200));
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) {
      const QRgb px = shown.pixel(x, y) & 0xFFFFFF;
      ASSERT_NE(px, 0u) << x << "," << y;
      ASSERT_NE(px, 0xC0C0C0u) << x << "," << y;
    }

  e2e::Xdo({"windowsize", host.IdText(), "200", "90"});
  EXPECT_TRUE(Shows(TessalR::Stretch(picture, QSize(200, 90))));
  EXPECT_TRUE(tessal->Running());
}

TEST_F(PreviewE2E, EndsWithinASecondWhenTheHostIsDestroyed) {
  Host host(152, 112);
  auto tessal = Preview("/p " + host.IdText());
  ASSERT_TRUE(Shows(picture)) << tessal->StdErr().toStdString();
  QElapsedTimer t;
  t.start();
  host.Kill();
  ASSERT_TRUE(tessal->WaitForExit(10000));
  EXPECT_LT(t.elapsed(), 1000);
  EXPECT_EQ(tessal->ExitCode(), 0);
}

TEST_F(PreviewE2E, EndsWhenTheHostIsUnmappedForGoodButNotForAMoment) {
  Host host(152, 112);
  auto tessal = Preview("/p " + host.IdText());
  ASSERT_TRUE(Shows(picture)) << tessal->StdErr().toStdString();

  // Hidden and shown again at once: the preview stays.
  e2e::Xdo({"windowunmap", host.IdText(), "windowmap", host.IdText()});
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
  for (const QString& args : {QStringLiteral("/p 0"), QStringLiteral("/p abc"), QStringLiteral("/p"),
                              QStringLiteral("/p 99999999999"), QStringLiteral("/p 4294967296")}) {
    auto tessal = Preview(args);
    ASSERT_TRUE(tessal->WaitForExit(10000)) << args.toStdString();
    EXPECT_NE(tessal->ExitCode(), 0) << args.toStdString();
    // One line of ours (Qt may add its own notes about the environment).
    const QStringList ours = tessal->StdErr().split('\n').filter(QRegularExpression("^tessal:"));
    ASSERT_EQ(ours.size(), 1) << tessal->StdErr().toStdString();
    EXPECT_THAT(ours.first().toStdString(), HasSubstr("preview")) << args.toStdString();
  }
  EXPECT_FALSE(QFileInfo::exists(copy.IniPath()));
}

// The root window (it would be covered for good) and an input-only window (it can hold
// nothing that shows) are refused with one line and status 2; nothing is shown.
TEST_F(PreviewE2E, WindowsThatCannotHoldAPreviewAreRefused) {
  e2e::XClient x;
  ASSERT_TRUE(x.Connected());
  const xcb_window_t inputOnly = x.MakeInputOnly(10, 10, 152, 112);
  for (const xcb_window_t w : {x.Root(), inputOnly}) {
    auto tessal = Preview("/p " + QString::number(w));
    ASSERT_TRUE(tessal->WaitForExit(10000)) << w;
    EXPECT_EQ(tessal->ExitCode(), 2) << w;
    const QStringList ours = tessal->StdErr().split('\n').filter(QRegularExpression("^tessal:"));
    ASSERT_EQ(ours.size(), 1) << tessal->StdErr().toStdString();
    EXPECT_THAT(ours.first().toStdString(),
                HasSubstr(w == x.Root() ? "root window" : "input-only"));
  }
}

TEST_F(PreviewE2E, GarbageSettingsChangeNothing) {
  static const char kGarbage[] = "\xef\xbb\xbf[Tessal\x00\x01\xff\r\nMaxSwell=zz\nBgm";
  const QByteArray garbage(kGarbage, sizeof kGarbage - 1);
  copy.WriteIni(garbage);
  const QDateTime before = QFileInfo(copy.IniPath()).lastModified();
  Host host(152, 112);
  auto tessal = Preview("/p " + host.IdText());
  EXPECT_TRUE(Shows(picture)) << tessal->StdErr().toStdString();
  host.Kill();
  ASSERT_TRUE(tessal->WaitForExit(10000));
  EXPECT_EQ(copy.ReadIni(), garbage);
  EXPECT_EQ(QFileInfo(copy.IniPath()).lastModified(), before);
}

TEST_F(PreviewE2E, ARunningPreviewDoesNotStopAnotherOne) {
  Host first(152, 112);
  auto one = Preview("/p " + first.IdText());
  ASSERT_TRUE(Shows(picture)) << one->StdErr().toStdString();
  const QPoint beside(kHostX + 200, kHostY);
  Host second(152, 112, QStringLiteral("second host"), beside);
  auto two = Preview("/p " + second.IdText());
  EXPECT_TRUE(Shows(picture, beside)) << two->StdErr().toStdString();
  EXPECT_TRUE(one->StillRunningAfter(500)) << one->StdErr().toStdString();
  EXPECT_TRUE(two->Running()) << two->StdErr().toStdString();
}

TEST_F(PreviewE2E, AnOpenSaverWindowStopsAPreviewStart) {
  Host saver(30, 30, QStringLiteral("Tessal_Main"));
  Host host(152, 112);
  auto tessal = Preview("/p " + host.IdText());
  ASSERT_TRUE(tessal->WaitForExit(10000));
  EXPECT_EQ(tessal->ExitCode(), 0);
  // Nothing was drawn into the host: it is still black.
  EXPECT_EQ(HostArea(QSize(152, 112)).pixel(76, 56) & 0xFFFFFF, 0u);
}

}  // namespace
}  // namespace tessal
