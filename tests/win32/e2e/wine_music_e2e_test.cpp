// Tessal.scr's music never holds its window under Wine: the music file on a file system
// that does not answer (Wine's drive Z: is the root, so the settings name it there).
#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <memory>

#include "core/text/cp932.h"
#include "support/e2e.h"
#include "support/hanging_mount.h"

namespace tessal::e2e {
namespace {

// The Unix path as Windows programs under Wine name it.
QString WinePath(const QString& unix) { return "Z:" + QString(unix).replace('/', '\\'); }

// A copy of Tessal.scr in a folder of its own, with its settings file beside it.
class ScrCopy {
 public:
  explicit ScrCopy(const QString& scr) { QFile::copy(scr, Exe()); }
  QString Exe() const { return dir_.path() + "/Tessal.scr"; }
  // File music (BGM区分= 2) from `file`, a Windows path.
  void WriteIni(const QString& file) const {
    QFile f(dir_.path() + "/Tessal.ini");
    if (!f.open(QIODevice::WriteOnly)) return;
    f.write(QByteArray::fromStdString(Utf8ToCp932(
        "[Section]\r\n最大のうねり= 30\r\nBGM区分= 2\r\nBGMﾘﾋﾟｰﾄ= 0\r\nBGMﾌｧｲﾙ=" + file.toStdString() + "\r\n")));
  }

 private:
  QTemporaryDir dir_;
};

QString MakeTones(const QString& dir) {
  const QString wav = dir + "/tone.wav", mp3 = dir + "/tone.mp3";
  int status = -1;
  Run("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "5", "sine", "700"}, 20000, &status);
  if (status != 0) return {};
  Run("lame", {"--quiet", wav, mp3}, 30000, &status);
  return status == 0 ? dir : QString();
}

// The saver window (by its X id) still covers the screen: mapped and larger than a pixel.
bool Covers(unsigned long id) {
  const QString info = QString::fromLatin1(e2e::Run("xwininfo", {"-id", QString::number(id)}));
  return info.contains("IsViewable") && !info.contains(QRegularExpression("Width: 1\\b"));
}

// A saver window on the screen other than `not`, 0 if none shows within `ms`.
unsigned long WaitForOtherSaver(unsigned long other, int ms) {
  unsigned long id = 0;
  WaitUntil([&] {
    for (const QByteArray& line : Xdo({"search", "--onlyvisible", "--name", "^Tessal_Main$"}).split('\n'))
      if (line.trimmed().toULong() != 0 && line.trimmed().toULong() != other) id = line.trimmed().toULong();
    return id != 0;
  }, ms);
  return id;
}

// Whether the file system hangs at the file's stat or its reads, the saver shows, a key
// gives the screen back and a second start runs; the hung call is left behind (a thread
// inside an unanswered FUSE request cannot be killed), and the process ends once the
// file system answers. (Not an open that hangs: Wine's server opens files itself, so
// that hangs every program of the Wine session, whichever thread asked.)
struct Desktop {
  const char* name;
  bool openbox;  // under a window manager, else none
};

// A key to the saver window. Openbox does not give the window of a Wine program started
// without the user's input the focus: the test gives it (what this test claims is the
// music's part, not the focus).
void KeyTo(unsigned long window, bool focusFirst) {
  if (focusFirst) Xdo({"windowfocus", "--sync", QString::number(window)});
  Xdo({"key", "a"});
}

class WineMusic : public testing::TestWithParam<Desktop> {};

TEST_P(WineMusic, AMusicFileThatDoesNotAnswerNeverHoldsTheSaver) {
  if (!HaveDisplay()) GTEST_SKIP() << "no X display";
  const bool openbox = GetParam().openbox;
  std::unique_ptr<Child> wm;
  if (openbox) {
    wm = std::make_unique<Child>("openbox", QStringList{});
    ASSERT_TRUE(WaitUntil([] { return e2e::Run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id"); },
                          15000)) << "openbox did not start";
  }
  if (!FuseUsable()) GTEST_SKIP() << "no FUSE (/dev/fuse, python3-fusepy)";
  const QString scr = qEnvironmentVariable("TESSAL_SCR_64");
  ASSERT_TRUE(QFileInfo(scr).isFile()) << "TESSAL_SCR_64 names no file: " << scr.toStdString();
  QTemporaryDir dir;
  ASSERT_FALSE(MakeTones(dir.path()).isEmpty());
  const struct {
    const char* hang;
    const char* name;
  } cases[] = {{"stat", "music.mp3"}, {"read", "music.mp3"}, {"stat", "music.wav"}, {"later", "music.wav"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.hang) + " " + c.name);
    HangingMount fs(dir.path() + "/tone." + QFileInfo(c.name).suffix(), c.name, c.hang);
    ASSERT_TRUE(fs.Mounted());
    ScrCopy copy(scr);
    copy.WriteIni(WinePath(fs.Path()));
    Child saver("wine", {copy.Exe(), "/s"});
    const unsigned long window = WaitForWindow("Tessal_Main", 30000);
    ASSERT_NE(window, 0u) << "the saver never showed";
    ASSERT_TRUE(WaitUntil([&] { return fs.Reached(); }, 20000)) << "the music never reached the file";
    QElapsedTimer t;
    t.start();
    KeyTo(window, openbox);
    // The screen comes back at once; the window is unmapped once Wine has waited for a
    // window manager (two seconds without one). The process itself lives on until the
    // file system answers.
    EXPECT_TRUE(WaitUntil([&] { return !Covers(window); }, 3000)) << "a key did not give the screen back";
    const qint64 back = t.elapsed();
    EXPECT_TRUE(WaitForWindowGone("Tessal_Main", 10000)) << "the window stayed mapped";
    std::printf("%s, %s %s: the key gave the screen back in %lld ms, the window went in %lld ms\n", GetParam().name, c.hang, c.name,
                static_cast<long long>(back), static_cast<long long>(t.elapsed()));
    // The next start is not turned away while the file system still hangs.
    {
      ScrCopy next(scr);
      next.WriteIni("");
      Child again("wine", {next.Exe(), "/s"});
      const unsigned long second = WaitForOtherSaver(window, 30000);
      EXPECT_NE(second, 0u) << "the next start was turned away";
      KeyTo(second, openbox);
      EXPECT_TRUE(again.WaitForExit(20000)) << "the next start did not end on a key";
    }
    fs.Release();
    EXPECT_TRUE(saver.WaitForExit(20000)) << "the saver did not end once the file system answered";
    EXPECT_EQ(saver.ExitCode(), 0) << saver.StdErr().toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Desktops, WineMusic,
                         testing::Values(Desktop{"NoWindowManager", false}, Desktop{"Openbox", true}),
                         [](const testing::TestParamInfo<Desktop>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace tessal::e2e
