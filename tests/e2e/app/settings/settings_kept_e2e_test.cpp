// The user's choices are never lost, seen on the real tessal binary: any music file name
// goes through the dialog and its real file chooser to the saver, a Save that fails says
// why and keeps the dialog and the file, a read-only file beside the program is read as
// the defaults, and two starts in the same instant never make two savers or a saver and
// a dialog.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>

#include "core/text/cp932.h"
#include "core/text/exact_ansi.h"
#include "integration/media/tone.h"
#include "support/e2e.h"
#include "support/own_display.h"

namespace tessal::e2e {
namespace {

// Places in the dialog's window and in the file chooser, in pixels (no window manager).
const QPoint kChooseButton(160, 100);
const QPoint kSoundFile(26 + 36 + 30, 26 + 68 + 6);  // the "MP3、WAV" label
const QPoint kOk(284 + 40, 336 + 12);
const QPoint kCancel(200 + 40, 336 + 12);
const QPoint kFirstFileRow(150, 71);
const QRect kFileName(100, 121, 244, 14);  // the chosen file's name, under the buttons

const QString kDialog = QString::fromUtf8("Tessalの設定");
const QString kChooser = QString::fromUtf8("ﾌｧｲﾙを開く");

QByteArray Cp932(const std::string& utf8) { return QByteArray::fromStdString(Utf8ToCp932(utf8)); }

QByteArray IniWith(const char* swell, const char* kind, const char* repeat) {
  return Cp932(std::string("[Section]\r\n最大のうねり=") + swell + "\r\nBGM区分=" + kind +
               "\r\nBGMﾘﾋﾟｰﾄ=" + repeat + "\r\nBGMﾌｧｲﾙ=\r\n");
}

// The bytes of a regular file, "<none>" for anything else (a FIFO must not hang us).
QByteArray Bytes(const QString& path) {
  const int fd = ::open(path.toUtf8().constData(), O_RDONLY | O_NONBLOCK);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) ::close(fd);
    return "<none>";
  }
  QByteArray out;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<qsizetype>(n));
  ::close(fd);
  return out;
}

// The value of BGMﾌｧｲﾙ as the file holds it.
std::string StoredMusicFile(const QByteArray& ini) {
  const QByteArray key = Cp932("BGMﾌｧｲﾙ=");
  const qsizetype at = ini.indexOf(key);
  if (at < 0) return "<no key>";
  const qsizetype end = ini.indexOf('\r', at);
  return ini.mid(at + key.size(), end - at - key.size()).toStdString();
}

// The window's top left on the screen (inside a window manager's frame, if any).
QPoint OriginOf(unsigned long window) {
  QPoint origin;
  for (const QByteArray& line : e2e::Run("xwininfo", {"-id", QString::number(window)}).split('\n')) {
    const QByteArray l = line.trimmed();
    if (l.startsWith("Absolute upper-left X:")) origin.setX(l.mid(22).trimmed().toInt());
    if (l.startsWith("Absolute upper-left Y:")) origin.setY(l.mid(22).trimmed().toInt());
  }
  return origin;
}

// A move first, so the skinned buttons see the pointer come in before the click: one
// xdotool run, whose events the program takes in order.
void ClickAt(QPoint at) {
  Xdo({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

// Shown windows of this caption (xdotool matches without regard to letter case, and
// the toolkit keeps a hidden window named "tessal" of its own).
QList<QByteArray> Shown(const QString& caption) {
  const QByteArray out =
      Xdo({"search", "--onlyvisible", "--name", "^" + QRegularExpression::escape(caption) + "$"}).trimmed();
  return out.isEmpty() ? QList<QByteArray>() : out.split('\n');
}

int CountWindows(const QString& caption) { return static_cast<int>(Shown(caption).size()); }

unsigned long WaitForShown(const QString& caption, int ms) {
  QElapsedTimer t;
  t.start();
  do {
    if (const auto ids = Shown(caption); !ids.isEmpty()) return ids.first().toULong();
    SleepMs(50);
  } while (t.elapsed() < ms);
  return 0;
}

// As the user nobody (tests run as root, which ignores file modes).
QStringList AsNobody(const QString& exe, const QStringList& args) {
  return QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", exe} + args;
}

void Own(const QString& path, mode_t mode) {
  ASSERT_EQ(::chown(path.toUtf8().constData(), 65534, 65534), 0) << path.toStdString();
  ASSERT_EQ(::chmod(path.toUtf8().constData(), mode), 0);
}

class KeptE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    Xdo({"mousemove", "5", "5"});
    env = QProcessEnvironment::systemEnvironment();
    env.insert("SDL_AUDIODRIVER", "disk");
    env.insert("SDL_DISKAUDIOFILE", copy.Dir() + "/played.raw");
  }

  // Starts the dialog and waits until it is shown and its opening animation is over.
  // (setpriv execs the program: the window belongs to the child itself.)
  void Open(const QString& program, const QStringList& args) {
    dialog = std::make_unique<Child>(program, args, env);
    window = WaitForWindowOf(dialog->Pid(), kDialog, 20000);
    ASSERT_NE(window, 0u) << dialog->WaitForStdErr("\n", 1000).toStdString();
    ASSERT_TRUE(WaitForViewable(window, 20000)) << "the dialog never showed";
    // Drawn and taking input once its preview moves (the dialog's own loop runs it).
    const QRect preview(26, 182, 335, 143);
    const QImage first = GrabWindow(window).copy(preview);
    ASSERT_TRUE(WaitUntil([&] { return GrabWindow(window).copy(preview) != first; }, 20000))
        << "the preview never moved";
    origin = OriginOf(window);
  }
  void Click(QPoint inDialog) { ClickAt(origin + inDialog); }

  // The real file chooser: a name typed into it (ASCII: xdotool types other letters
  // unreliably), or the only file of its folder clicked in its list, as a user picks it.
  void Choose(const QString& path, bool typed) {
    Xdo({"mousemove", "5", "5"});
    const QImage nameBefore = GrabWindow(window).copy(kFileName);
    Click(kChooseButton);
    const unsigned long chooser = WaitForShown(kChooser, 10000);
    ASSERT_NE(chooser, 0u);
    ASSERT_TRUE(WaitForFocus(chooser, 10000)) << "the file chooser never took the keyboard";
    Xdo({"type", "--delay", "5", typed ? path : QFileInfo(path).path() + "/"});
    Xdo({"key", "Return"});
    // The folder's list fills in the background: click until the pick takes.
    for (int attempt = 0; !typed && attempt < 20 && !WaitForWindowGone(kChooser, 500); ++attempt) {
      ClickAt(OriginOf(chooser) + kFirstFileRow);
      Xdo({"key", "Return"});
    }
    ASSERT_TRUE(WaitForWindowGone(kChooser, 10000)) << "the file chooser stayed open";
    // The dialog takes clicks again once the chooser's call has returned: it then shows
    // the name (until then the chooser's modality may still hold them).
    ASSERT_TRUE(WaitUntil([&] { return GrabWindow(window).copy(kFileName) != nameBefore; }, 10000))
        << "the chosen name never showed";
    ASSERT_TRUE(WaitForFocus(window, 10000)) << "the keyboard did not come back to the dialog";
  }

  // Runs the saver until the tone `hz` is heard in what it plays, then ends it.
  void HearSaver(double hz) {
    QFile::remove(copy.Dir() + "/played.raw");
    Child saver(copy.Exe(), {"/s"}, env);
    ASSERT_NE(WaitForWindow("Tessal_Main", 30000), 0u) << saver.StdErr().toStdString();
    QElapsedTimer t;
    t.start();
    int heard = 0;
    while ((heard = test::ToneWindows(test::Samples(test::ReadAll(copy.Dir() + "/played.raw")), hz)) < 20 &&
           t.elapsed() < 20000)
      SleepMs(100);
    EXPECT_GE(heard, 20) << "tone of " << hz << " Hz not heard";
    Xdo({"key", "a"});
    EXPECT_TRUE(saver.WaitForExit(20000));
  }

  TessalCopy copy;
  QProcessEnvironment env;
  std::unique_ptr<Child> dialog;
  unsigned long window = 0;
  QPoint origin;
};

TEST_F(KeptE2E, AnyFileNameGoesThroughTheDialogToTheSaver) {
  QTemporaryDir music;
  const QString deep = QString(120, 'd') + "/" + QString(120, 'e');
  struct Name {
    QString name;
    bool typed;
  };
  const Name names[] = {
      {"wave.wav", true},
      {QString::fromUtf8("Café.wav"), false},
      {QString::fromUtf8("曲目ﾃｽﾄ.wav"), false},
      {QString::fromUtf8("曲〜.wav"), false},
      {QString::fromUtf8("−‖¬¥.wav"), false},
      {QString::fromUtf8("简体中文.wav"), false},
      {QString::fromUtf8("Café 曲〜.mp3"), false},
      {deep + "/" + QString(290 - music.path().size() - deep.size(), 'x') + ".wav", true},
  };
  for (size_t i = 0; i < std::size(names); ++i) {
    // One folder per name, so the name is the first file of its folder's list.
    const QString path = music.path() + "/n" + QString::number(i) + "/" + names[i].name;
    SCOPED_TRACE(path.toStdString());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    const double hz = 400 + 200 * static_cast<double>(i);
    if (path.endsWith(".mp3")) {
      int status = -1;
      ASSERT_TRUE(test::WriteWav(path + ".wav", test::SineTone(1.0, hz)));
      e2e::Run("lame", {"--quiet", path + ".wav", path}, 30000, &status);
      ASSERT_EQ(status, 0);
      QFile::remove(path + ".wav");
    } else {
      ASSERT_TRUE(test::WriteWav(path, test::SineTone(1.0, hz)));
    }
    copy.WriteIni(IniWith(" 30", " 0", " 0"));

    Open(copy.Exe(), {"/c"});
    Choose(path, names[i].typed);
    Click(kSoundFile);
    Click(kOk);
    ASSERT_TRUE(dialog->WaitForExit(20000));
    EXPECT_EQ(dialog->ExitCode(), 0);

    const std::string utf8 = path.toStdString();
    const std::string stored = StoredMusicFile(copy.ReadIni());
    EXPECT_EQ(FromExactAnsi(stored), utf8);
    // What code page 932 holds is written as the Windows program writes it.
    if (Cp932ToUtf8(Utf8ToCp932(utf8)) == utf8) {
      EXPECT_EQ(stored, Utf8ToCp932(utf8));
    }
    EXPECT_NE(copy.ReadIni().indexOf(Cp932("BGM区分= 2")), -1);
    HearSaver(hz);
  }
}

// A settings place for the user nobody: the program's folder is root's, the user's
// configuration folder nobody's, with a runtime folder of its own for the lock.
struct NobodyPlace {
  QTemporaryDir base;
  QString xdg, run, home;
  explicit NobodyPlace(const TessalCopy& copy) {
    ::chmod(base.path().toUtf8().constData(), 0755);
    ::chmod(copy.Dir().toUtf8().constData(), 0755);
    ::chmod(copy.Exe().toUtf8().constData(), 0755);
    xdg = base.path() + "/xdg";
    run = base.path() + "/run";
    home = base.path() + "/home";
    for (const QString& d : {xdg, run, home}) {
      QDir().mkpath(d);
      Own(d, 0700);
    }
  }
  void Into(QProcessEnvironment& env) const {
    env.insert("XDG_CONFIG_HOME", xdg);
    env.insert("XDG_RUNTIME_DIR", run);
    env.insert("HOME", home);
  }
};

// Parameter: under openbox, on an X server of the test's own, or with no window manager.
class FailedSaveE2E : public KeptE2E, public ::testing::WithParamInterface<bool> {
 protected:
  void StartOpenbox() {
    ownDisplay = std::make_unique<OwnDisplay>(QStringLiteral("1920x1080"));
    ASSERT_TRUE(ownDisplay->Ok());
    openbox = std::make_unique<Child>("openbox", QStringList{});
    const auto ready = [] {
      return e2e::Run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
    };
    ASSERT_TRUE(WaitUntil(ready, 20000)) << "openbox did not start: " << openbox->StdErr().toStdString();
  }
  void TearDown() override {
    dialog.reset();
    openbox.reset();
    ownDisplay.reset();
  }
  std::unique_ptr<OwnDisplay> ownDisplay;
  std::unique_ptr<Child> openbox;
};

// Each way a Save can fail: the box shows with the reason, the dialog stays open with
// the choices, the file keeps its bytes, and one line goes to standard error.
TEST_P(FailedSaveE2E, SaysWhyAndKeepsTheDialogAndTheFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to drop to nobody and mount a small disk";
  if (GetParam()) StartOpenbox();
  struct Case {
    const char* what;
    std::function<QString(const NobodyPlace&, const TessalCopy&)> setup;  // the file saved to
    int error;
  };
  const auto userFile = [](const NobodyPlace& p, mode_t mode, const QByteArray& bytes) {
    QDir().mkpath(p.xdg + "/tessal");
    Own(p.xdg + "/tessal", 0700);
    const QString ini = p.xdg + "/tessal/Tessal.ini";
    QFile f(ini);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    f.close();
    Own(ini, mode);
    return ini;
  };
  const Case cases[] = {
      {"a read-only settings file",
       [&](const NobodyPlace& p, const TessalCopy&) { return userFile(p, 0444, IniWith(" 30", " 0", " 0")); },
       EACCES},
      {"a configuration folder the user cannot write",
       [](const NobodyPlace& p, const TessalCopy&) {
         ::chown(p.xdg.toUtf8().constData(), 0, 0);
         ::chmod(p.xdg.toUtf8().constData(), 0755);
         return p.xdg + "/tessal/Tessal.ini";
       },
       EACCES},
      {"a folder named Tessal.ini",
       [](const NobodyPlace&, const TessalCopy& c) {
         ::mkdir(c.IniPath().toUtf8().constData(), 0777);
         ::chmod(c.IniPath().toUtf8().constData(), 0777);
         return c.IniPath();
       },
       EISDIR},
      {"a FIFO named Tessal.ini",
       [](const NobodyPlace&, const TessalCopy& c) {
         ::mkfifo(c.IniPath().toUtf8().constData(), 0666);
         ::chmod(c.IniPath().toUtf8().constData(), 0666);
         return c.IniPath();
       },
       ENOTSUP},
      {"a full disk",
       [&](const NobodyPlace& p, const TessalCopy&) {
         if (::mount("tmpfs", p.xdg.toUtf8().constData(), "tmpfs", 0, "size=64k,mode=0777") != 0) return QString();
         const QString ini = userFile(p, 0644, IniWith(" 30", " 0", " 0") + ";" + QByteArray(4000, 'p') + "\r\n");
         QFile fill(p.xdg + "/fill");
         fill.open(QIODevice::WriteOnly);
         while (fill.write(QByteArray(4096, 'f')) > 0 && fill.flush()) {
         }
         while (fill.write("f", 1) > 0 && fill.flush()) {
         }
         return ini;
       },
       ENOSPC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TessalCopy fresh;
    NobodyPlace place(fresh);
    struct Unmount {
      QString at;
      ~Unmount() { ::umount2(at.toUtf8().constData(), MNT_DETACH); }
    } unmount{place.xdg};
    const QString ini = c.setup(place, fresh);
    ASSERT_FALSE(ini.isEmpty());
    const QByteArray before = Bytes(ini);
    env = QProcessEnvironment::systemEnvironment();
    place.Into(env);
    Xdo({"mousemove", "5", "5"});

    Open("setpriv", AsNobody(fresh.Exe(), {"/c"}));
    Click(kSoundFile);
    Click(kOk);
    const unsigned long box = WaitForShown("Tessal", 10000);
    EXPECT_NE(box, 0u) << "no message box";
    EXPECT_FALSE(dialog->WaitForExit(0));
    EXPECT_EQ(CountWindows(kDialog), 1);
    EXPECT_EQ(Bytes(ini), before);
    // The box answered, the dialog is still there to cancel.
    Xdo({"windowfocus", QString::number(box)});
    ASSERT_TRUE(WaitForFocus(box, 10000));
    Xdo({"key", "Return"});
    EXPECT_TRUE(WaitForWindowGone("Tessal", 10000));
    EXPECT_TRUE(dialog->Running());
    Click(kCancel);
    ASSERT_TRUE(dialog->WaitForExit(20000));
    EXPECT_EQ(dialog->ExitCode(), 0);
    EXPECT_EQ(Bytes(ini), before);
    const QString line = "tessal: cannot save the settings to " + ini + ": " +
                         QString::fromLocal8Bit(std::strerror(c.error)) + "\n";
    QString said;
    for (const QString& l : dialog->StdErr().split('\n'))
      if (l.startsWith("tessal:")) said += l + "\n";
    EXPECT_EQ(said, line);
  }
}

INSTANTIATE_TEST_SUITE_P(WindowManager, FailedSaveE2E, ::testing::Bool(),
                         [](const auto& i) { return std::string(i.param ? "Openbox" : "None"); });

// A root-owned Tessal.ini beside the program lies beneath the user's own file: its
// values show until the user saves, the Save goes to the user's file, and from then on
// the user's values win. Reading alone creates no folder.
TEST_F(KeptE2E, AReadOnlyFileBesideTheProgramIsReadAsTheDefaults) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to drop to nobody";
  NobodyPlace place(copy);
  copy.WriteIni(IniWith(" 40", " 1", " 5"));
  ::chmod(copy.IniPath().toUtf8().constData(), 0644);
  env = QProcessEnvironment::systemEnvironment();
  place.Into(env);

  Child look("setpriv", AsNobody(copy.Exe(), {"/a"}), env);
  ASSERT_TRUE(look.WaitForExit(10000));
  EXPECT_TRUE(QDir(place.xdg).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

  const QString user = place.xdg + "/tessal/Tessal.ini";
  for (const QByteArray& defaults : {IniWith(" 40", " 1", " 5"), IniWith(" 45", " 0", " 9")}) {
    copy.WriteIni(defaults);
    Xdo({"mousemove", "5", "5"});
    Open("setpriv", AsNobody(copy.Exe(), {"/c"}));
    Click(kOk);
    ASSERT_TRUE(dialog->WaitForExit(20000));
    EXPECT_EQ(dialog->ExitCode(), 0) << dialog->StdErr().toStdString();
    EXPECT_EQ(Bytes(user), IniWith(" 40", " 1", " 5"));
    EXPECT_EQ(copy.ReadIni(), defaults);
  }
}

// Twenty pairs of starts in the same instant, savers and dialogs mixed: one of each
// pair runs, the other ends at once and quietly.
TEST_F(KeptE2E, TwoStartsInTheSameInstantNeverBothRun) {
  copy.WriteIni(IniWith(" 30", " 0", " 0"));
  for (int i = 0; i < 20; ++i) {
    const QString a = i % 2 ? "/s" : "/c", b = (i / 2) % 2 ? "/s" : "/c";
    SCOPED_TRACE((a + " " + b).toStdString() + " #" + std::to_string(i));
    auto first = std::make_unique<Child>(copy.Exe(), QStringList{a}, env);
    auto second = std::make_unique<Child>(copy.Exe(), QStringList{b}, env);
    QElapsedTimer t;
    t.start();
    // (Waiting lets the process objects learn that a child has ended.)
    while (!first->WaitForExit(10) && !second->WaitForExit(10) && t.elapsed() < 15000) {
    }
    ASSERT_NE(first->Running(), second->Running()) << "both ran, or neither";
    Child& loser = first->Running() ? *second : *first;
    Child& winner = first->Running() ? *first : *second;
    EXPECT_EQ(loser.ExitCode(), 0);
    EXPECT_EQ(loser.StdErr().count("tessal:"), 0) << loser.StdErr().toStdString();
    // The one that runs shows its window (a second end would be caught here: none shows).
    const QString caption = (&winner == first.get() ? a : b) == "/s" ? "Tessal_Main" : kDialog;
    ASSERT_NE(WaitForWindowOf(winner.Pid(), caption, 20000), 0u) << winner.StdErr().toStdString();
    ASSERT_NE(WaitForShown(caption, 20000), 0u);
    EXPECT_EQ(CountWindows("Tessal_Main") + CountWindows(kDialog), 1);
    EXPECT_TRUE(winner.Running()) << winner.StdErr().toStdString();
    first.reset();
    second.reset();
    // The killed one's windows go with its connection.
    while ((CountWindows("Tessal_Main") + CountWindows(kDialog)) > 0 && t.elapsed() < 30000) SleepMs(20);
  }
}

}  // namespace
}  // namespace tessal::e2e
