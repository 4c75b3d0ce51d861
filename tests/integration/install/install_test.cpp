// `make install` into a staging folder (DESTDIR), as a packager runs it: stripped, at the
// configured prefix (the home page is built in), every file lands where desktops, man and
// XScreenSaver look for it, and the installed programs run.

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtCore/QThread>
#include <QtCore/QDir>
#include <QtCore/QXmlStreamReader>
#include <QtGui/QImage>

#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>

#include "app/settings/home_page.h"
#include "support/xcb_client.h"

namespace {

class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    stage_ = new QTemporaryDir;
    QProcess install;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DESTDIR", stage_->path());
    install.setProcessEnvironment(env);
    install.start("cmake", {"--install", qEnvironmentVariable("TESSAL_BINARY_DIR"), "--strip",
                            "--component", "tessal"});
    ok_ = install.waitForFinished(60000) && install.exitStatus() == QProcess::NormalExit &&
          install.exitCode() == 0;
    log_ = new QString(QString::fromUtf8(install.readAllStandardOutput() +
                                         install.readAllStandardError()));
  }
  static void TearDownTestSuite() {
    delete stage_;
    delete log_;
  }
  void SetUp() override { ASSERT_TRUE(ok_) << log_->toStdString(); }

  static QString Path(const QString& inside) {
    return stage_->path() + qEnvironmentVariable("TESSAL_INSTALL_PREFIX") + "/" + inside;
  }
  static QByteArray Read(const QString& inside) {
    QFile f(Path(inside));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  static inline QTemporaryDir* stage_ = nullptr;
  static inline QString* log_ = nullptr;
  static inline bool ok_ = false;
};

TEST_F(Installed, ProgramsAreInBinAndRun) {
  for (const QString name : {"tessal", "tessal-mode"}) {
    const QFileInfo exe(Path("bin/" + name));
    ASSERT_TRUE(exe.exists()) << name.toStdString();
    EXPECT_TRUE(exe.isExecutable()) << name.toStdString();
  }
  // The installed display mode is a working program, not a leftover.
  QProcess mode;
  mode.start(Path("bin/tessal-mode"), {"--help"});
  ASSERT_TRUE(mode.waitForFinished(10000));
  EXPECT_EQ(mode.exitCode(), 0);
  EXPECT_TRUE(mode.readAllStandardOutput().startsWith("usage: tessal-mode"));
}

TEST_F(Installed, ProgramsAreStripped) {
  for (const QString name : {"tessal", "tessal-mode"}) {
    QFile exe(Path("bin/" + name));
    ASSERT_TRUE(exe.open(QIODevice::ReadOnly)) << name.toStdString();
    const QByteArray bytes = exe.readAll();
    std::printf("installed %s: %lld bytes\n", qPrintable(name), static_cast<long long>(bytes.size()));
    // The section names of an unstripped program name its symbol table and debug data.
    EXPECT_FALSE(bytes.contains(".symtab")) << name.toStdString();
    EXPECT_FALSE(bytes.contains(".debug_info")) << name.toStdString();
  }
}

// The settings dialog's home page is the README installed beside the programs, so it
// opens on a machine without a network.
TEST_F(Installed, HomePageIsTheInstalledReadme) {
  const QUrl home(tessal::HomePage(), QUrl::StrictMode);
  if (!home.isLocalFile()) GTEST_SKIP() << "built with the home page " << home.toString().toStdString();
  QFile page(stage_->path() + home.toLocalFile());
  ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << page.fileName().toStdString();
  QFile readme(qEnvironmentVariable("TESSAL_SOURCE_DIR") + "/README.md");
  ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
  EXPECT_EQ(page.readAll(), readme.readAll());
  EXPECT_TRUE(QFileInfo::exists(QFileInfo(page).dir().filePath("docs/screenshot.png")));
}

TEST_F(Installed, ManualPageCoversBothPrograms) {
  const QByteArray page = Read("share/man/man1/tessal.1");
  ASSERT_FALSE(page.isEmpty());
  EXPECT_TRUE(page.startsWith(".TH TESSAL 1"));
  for (const char* word : {"/s", "/c", "/p", "tessal\\-mode", "XSCREENSAVER_WINDOW", "Tessal.ini",
                           "XDG_CONFIG_HOME"})
    EXPECT_TRUE(page.contains(word)) << word;
  EXPECT_EQ(Read("share/man/man1/tessal-mode.1").trimmed(), ".so man1/tessal.1");
}

TEST_F(Installed, IconsAreThePictureAtTheirSizes) {
  for (const int size : {48, 256}) {
    const QString file = QString("share/icons/hicolor/%1x%1/apps/tessal.png").arg(size);
    const QImage icon(Path(file));
    ASSERT_FALSE(icon.isNull()) << file.toStdString();
    EXPECT_EQ(icon.size(), QSize(size, size)) << file.toStdString();
  }
}

TEST_F(Installed, DesktopEntryOpensTheSettings) {
  const QByteArray entry = Read("share/applications/tessal-settings.desktop");
  ASSERT_FALSE(entry.isEmpty());
  EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
  for (const char* line : {"\nType=Application\n", "\nName=Tessal settings\n",
                           "\nExec=tessal /c\n", "\nIcon=tessal\n"})
    EXPECT_TRUE(entry.contains(line)) << line;
  // The icon it names is installed.
  EXPECT_TRUE(QFileInfo::exists(Path("share/icons/hicolor/48x48/apps/tessal.png")));
  // Desktops ignore an entry the standard's checker refuses.
  QProcess validate;
  validate.start("desktop-file-validate", {Path("share/applications/tessal-settings.desktop")});
  ASSERT_TRUE(validate.waitForFinished(10000));
  EXPECT_EQ(validate.exitCode(), 0);
  EXPECT_EQ(validate.readAllStandardOutput() + validate.readAllStandardError(), QByteArray());
}

TEST_F(Installed, XScreenSaverDescriptionNamesTheInstalledMode) {
  QXmlStreamReader xml(Read("share/xscreensaver/config/tessal-mode.xml"));
  ASSERT_TRUE(xml.readNextStartElement()) << xml.errorString().toStdString();
  EXPECT_EQ(xml.name(), QStringLiteral("screensaver"));
  EXPECT_EQ(xml.attributes().value("name"), QStringLiteral("tessal-mode"));
  EXPECT_EQ(xml.attributes().value("_label"), QStringLiteral("Tessal"));
  bool command = false;
  while (xml.readNextStartElement()) {
    if (xml.name() == QStringLiteral("command")) {
      command = true;
      EXPECT_EQ(xml.attributes().value("arg"), QStringLiteral("--root"));
    }
    xml.skipCurrentElement();
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_TRUE(command);
  // The name is the program's: XScreenSaver runs it by that name.
  EXPECT_TRUE(QFileInfo(Path("bin/tessal-mode")).isExecutable());
}

// An installed copy in a folder its user cannot write keeps its settings in
// $XDG_CONFIG_HOME/tessal: the display mode finds the music chosen there and plays it.
TEST_F(Installed, ReadOnlyInstallReadsTheSettingsFromTheConfigFolder) {
  tessal::e2e::XClient x;
  if (!x.Connected()) GTEST_SKIP() << "no X display";
  // A window that is never mapped: the waves go nowhere visible.
  const uint32_t window = x.CreateWindow(0, 0, 0, 64, 48);

  // The user's side: a home with the config folder, the tone, and where SDL writes.
  QTemporaryDir home;
  QFile::setPermissions(home.path(), QFileDevice::Permissions(0x7777));
  const QString config = home.path() + "/config";
  const QString wav = home.path() + "/tone.wav";
  QProcess sox;
  sox.start("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "1", "sine", "440"});
  ASSERT_TRUE(sox.waitForFinished(20000) && sox.exitCode() == 0);
  ASSERT_TRUE(QDir().mkpath(config + "/tessal"));
  QFile ini(config + "/tessal/Tessal.ini");
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[Section]\r\nBGM\x8B\xE6\x95\xAA= 2\r\nBGM\xCC\xA7\xB2\xD9=" + wav.toUtf8() + "\r\n");
  ini.close();
  const QString played = home.path() + "/played.raw";

  // The installed bin folder is read-only to the user that runs it; root may write
  // anywhere, so as root the program runs as nobody.
  QFile::setPermissions(stage_->path(), QFileDevice::Permissions(0x5555));
  QFile::setPermissions(Path("bin"), QFileDevice::Permissions(0x5555));
  struct Writable {  // back as they were, whatever happens, so the stage can be removed
    ~Writable() {
      QFile::setPermissions(Path("bin"), QFileDevice::Permissions(0x7755));
      QFile::setPermissions(stage_->path(), QFileDevice::Permissions(0x7700));
    }
  } writable;
  // The window handed over as a daemon's full-screen run does (a preview plays no music).
  QStringList command = {"env", "HOME=" + home.path(), "XDG_CONFIG_HOME=" + config,
                         "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + played,
                         "XSCREENSAVER_WINDOW=" + QString::number(window),
                         Path("bin/tessal-mode")};
  if (::getuid() == 0)
    command = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups"} + command;
  QProcess mode;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("QT_QPA_PLATFORM");
  env.remove("XSCREENSAVER_WINDOW");
  mode.setProcessEnvironment(env);
  mode.start(::getuid() == 0 ? "setpriv" : command.takeFirst(), command);
  ASSERT_TRUE(mode.waitForStarted(5000));

  bool loud = false;
  for (int i = 0; i < 100 && !loud; ++i) {
    QThread::msleep(100);
    QFile f(played);
    if (!f.open(QIODevice::ReadOnly)) continue;
    const QByteArray bytes = f.readAll();
    const auto* samples = reinterpret_cast<const int16_t*>(bytes.constData());
    long count = 0;
    for (qsizetype k = 0; k < bytes.size() / 2; ++k)
      if (std::abs(samples[k]) > 3000) ++count;
    loud = count > 1000;
  }
  mode.terminate();
  mode.waitForFinished(5000);
  x.Destroy(window);
  EXPECT_TRUE(loud) << mode.readAllStandardError().toStdString();
  // Nothing was written beside the installed programs.
  EXPECT_FALSE(QFileInfo::exists(Path("bin/Tessal.ini")));
}

}  // namespace
