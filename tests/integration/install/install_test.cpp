// `make install` into a staging folder (DESTDIR), as a packager runs it: every file lands
// where desktops, man and XScreenSaver look for it, and the installed programs run.

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QXmlStreamReader>
#include <QtGui/QImage>

namespace {

class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    stage_ = new QTemporaryDir;
    QProcess install;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DESTDIR", stage_->path());
    install.setProcessEnvironment(env);
    install.start("cmake", {"--install", qEnvironmentVariable("TESSAL_BINARY_DIR"), "--prefix",
                            "/usr", "--component", "tessal"});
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

  static QString Path(const QString& inside) { return stage_->path() + "/usr/" + inside; }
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

}  // namespace
