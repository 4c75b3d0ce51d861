// The display system comes from the session, whatever QT_QPA_PLATFORM the user's
// environment exports; where Qt has no platform plugin to load, one line and status 1.
// The variable reaches the program through env(1): the test children's environment
// leaves it out otherwise.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QLibraryInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include "support/e2e.h"
#include "support/headless_sway.h"
#include "support/ring_survey.h"

namespace tessal::e2e {
namespace {

const QStringList kAsNobody{"--reuid=65534", "--regid=65534", "--clear-groups"};

// The program where nobody may run it (clients of the headless sway run as its owner,
// as a user's programs do).
class NobodysCopy {
 public:
  NobodysCopy() {
    QFile::setPermissions(copy_.Dir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                           QFile::ReadOther | QFile::ExeOther);
    QFile::setPermissions(copy_.Exe(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                           QFile::ReadOther | QFile::ExeOther);
  }
  QString Exe() const { return copy_.Exe(); }

 private:
  TessalCopy copy_;
};

// `program args` as nobody, with these variables added.
std::unique_ptr<Child> StartAsNobody(const HeadlessSway& sway, const QStringList& vars,
                                     const QString& program, const QStringList& args) {
  return sway.Start("setpriv", kAsNobody + QStringList{"env"} + vars + QStringList{program} + args);
}

bool TreeHasDialog(const HeadlessSway& sway) {
  const QByteArray tree = sway.Msg({"-t", "get_tree"});
  return tree.contains("Tessal\\u306e\\u8a2d\\u5b9a") || tree.contains("Tessalの設定");
}

class QtPlatformE2E : public testing::Test {
 protected:
  void SetUp() override {
    if (!HaveSway()) GTEST_SKIP() << "sway, grim or wtype is not installed";
  }
  NobodysCopy copy_;
};

// Sway without XWayland, as Debian installs it: the saver covers the output with its
// rings whatever the variable says, and ends on a key; no window of Qt's opens.
TEST_F(QtPlatformE2E, TheSaverCoversTheOutputWhateverQtPlatformSays) {
  const QImage desk = CoordinateImage(1280, 800);
  HeadlessSway sway(QSize(1280, 800), desk);
  ASSERT_TRUE(sway.Ok());
  const QImage before = sway.Grim().convertToFormat(QImage::Format_RGB32);
  for (const char* platform : {"wayland", "wayland;xcb", "xcb"}) {
    SCOPED_TRACE(platform);
    auto saver = StartAsNobody(sway, {QString("QT_QPA_PLATFORM=") + platform}, copy_.Exe(), {"/s"});
    QImage shot;
    QElapsedTimer t;
    t.start();
    do {
      SleepMs(100);
      shot = sway.Grim().convertToFormat(QImage::Format_RGB32);
    } while (SameFraction(shot, before) > 0.95 && saver->Running() && t.elapsed() < 15000);
    ASSERT_TRUE(saver->Running()) << saver->StdErr().toStdString();
    EXPECT_LT(SameFraction(shot, before), 0.95) << "the output never moved";
    EXPECT_GT(Survey(shot).byDistance, 0.5) << "no rings round the centre";
    EXPECT_FALSE(sway.Msg({"-t", "get_tree"}).contains("Tessal_Main")) << "a window of Qt's opened";
    ASSERT_EQ(sway.Type({"x"}), 0);
    ASSERT_TRUE(saver->WaitForExit(10000));
    EXPECT_EQ(saver->ExitCode(), 0) << saver->StdErr().toStdString();
    EXPECT_EQ(saver->StdErr(), "");
  }
}

// Tessal's own variable forces a display system; one that this session lacks, or a
// value it does not know, is one line.
TEST_F(QtPlatformE2E, TessalDisplayForcesOneAndSaysWhatIsMissing) {
  HeadlessSway sway(QSize(800, 600), CoordinateImage(800, 600));
  ASSERT_TRUE(sway.Ok());
  struct Case {
    const char* value;
    QStringList args;
    int status;
    const char* says;
  };
  for (const Case& c : {Case{"x11", {"/s"}, 1, "X display"}, Case{"x11", {"/c"}, 1, "X display"},
                        Case{"wayland", {"/p", "1234"}, 1, "X11"},
                        Case{"mir", {"/s"}, 2, "TESSAL_DISPLAY"}}) {
    SCOPED_TRACE(testing::Message() << c.value << " " << c.args.join(' ').toStdString());
    auto run = StartAsNobody(sway, {QString("TESSAL_DISPLAY=") + c.value, "QT_QPA_PLATFORM=wayland"},
                             copy_.Exe(), c.args);
    ASSERT_TRUE(run->WaitForExit(10000));
    EXPECT_EQ(run->ExitCode(), c.status);
    const QString err = run->StdErr();
    EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
    EXPECT_TRUE(err.contains(c.says)) << err.toStdString();
  }
}

// QT_QPA_PLATFORM=xcb where no X server is: the dialog opens on the compositor.
TEST_F(QtPlatformE2E, TheDialogOpensWhateverQtPlatformSays) {
  HeadlessSway sway(QSize(1280, 800), CoordinateImage(1280, 800));
  ASSERT_TRUE(sway.Ok());
  for (const char* platform : {"xcb", "wayland;xcb"}) {
    SCOPED_TRACE(platform);
    auto dialog = StartAsNobody(sway, {QString("QT_QPA_PLATFORM=") + platform}, copy_.Exe(), {"/c"});
    QElapsedTimer t;
    t.start();
    while (!TreeHasDialog(sway) && dialog->Running() && t.elapsed() < 15000) SleepMs(200);
    EXPECT_TRUE(TreeHasDialog(sway)) << dialog->StdErr().toStdString();
    EXPECT_TRUE(dialog->Running());
    dialog.reset();
    t.restart();
    while (TreeHasDialog(sway) && t.elapsed() < 5000) SleepMs(100);
  }
}

// Whether this machine lets the test hide files in a mount namespace of its own.
bool CanHideFiles() {
  int status = -1;
  Run("unshare", {"-m", "true"}, 10000, &status);
  return status == 0;
}

// `program args` in a mount namespace where Qt's platform plugins are hidden: the whole
// folder (`what` "folder": nothing installed) or the Wayland ones as empty files (there,
// but not loadable).
std::unique_ptr<Child> StartWithoutPlugins(const QString& what, const QProcessEnvironment& env,
                                           const QStringList& command) {
  const QString platforms = QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms";
  QString hide;
  if (what == "folder") {
    hide = "mount --bind \"$EMPTY\" '" + platforms + "'";
  } else {
    hide = "for f in '" + platforms + "'/libqwayland-*.so; do mount --bind /dev/null \"$f\" || exit 9; done";
  }
  QProcessEnvironment e = env;
  static QTemporaryDir empty;
  e.insert("EMPTY", empty.path());
  return std::make_unique<Child>(
      "unshare", QStringList{"-m", "sh", "-c", hide + " && exec \"$@\"", "sh"} + command, e);
}

void ExpectOneLine(Child& run, const char* says) {
  ASSERT_TRUE(run.WaitForExit(15000));
  EXPECT_EQ(run.ExitCode(), 1);
  const QString err = run.StdErr();
  EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
  EXPECT_TRUE(err.contains(says)) << err.toStdString();
}

// A Wayland-only session without Qt's Wayland plugin (or with one that cannot load):
// the dialog says so in one line and ends with status 1, whatever QT_QPA_PLATFORM says.
TEST_F(QtPlatformE2E, WithoutAWaylandPluginTheDialogSaysSoInOneLine) {
  if (!CanHideFiles()) GTEST_SKIP() << "no mount namespaces here";
  HeadlessSway sway(QSize(800, 600), CoordinateImage(800, 600));
  ASSERT_TRUE(sway.Ok());
  for (const char* what : {"folder", "files"}) {
    for (const char* platform : {"", "wayland"}) {
      SCOPED_TRACE(testing::Message() << what << " " << platform);
      QProcessEnvironment env = sway.Environment();
      auto run = StartWithoutPlugins(
          what, env,
          QStringList{"setpriv"} + kAsNobody +
              QStringList{"env", QString("QT_QPA_PLATFORM=") + platform, copy_.Exe(), "/c"});
      ExpectOneLine(*run, std::string(what) == "folder" ? "qt6-wayland" : "\"wayland\"");
    }
  }
}

// On X without the plugins: every mode of tessal and the display mode say so in one
// line with status 1 instead of aborting.
TEST(QtPlatformX11E2E, WithoutPlatformPluginsEveryModeSaysSoInOneLine) {
  if (!CanHideFiles()) GTEST_SKIP() << "no mount namespaces here";
  PrivateXvfb x("640x480x24");
  ASSERT_FALSE(x.Display().isEmpty());
  TessalCopy copy;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", x.Display());
  env.remove("WAYLAND_DISPLAY");
  QTemporaryDir runtime;
  env.insert("XDG_RUNTIME_DIR", runtime.path());
  for (const QStringList& args : {QStringList{"/s"}, QStringList{}, QStringList{"/c"},
                                  QStringList{"/p", "1234"}}) {
    SCOPED_TRACE(args.join(' ').toStdString());
    auto run = StartWithoutPlugins("folder", env, QStringList{copy.Exe()} + args);
    ExpectOneLine(*run, "qt6-qpa-plugins");
  }
  auto mode = StartWithoutPlugins("folder", env, {qEnvironmentVariable("TESSAL_MODE_EXE"), "-root"});
  ExpectOneLine(*mode, "qt6-qpa-plugins");
}

}  // namespace
}  // namespace tessal::e2e
