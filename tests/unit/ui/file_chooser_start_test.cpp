// Where the open-file dialog starts, what it does with a typed name that is not there,
// and how its list reads: the dialog's own font, dates whole.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QFontInfo>
#include <QtGui/QFontMetrics>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTreeView>

#include <cstdlib>
#include <functional>
#include <string>

#include "file_dialog_wait.h"
#include "ui/file_chooser.h"
#include "ui/fonts.h"

namespace tessal {
namespace {

OpenFileRequest Request(const QString& folder = {}) {
  OpenFileRequest r;
  r.filterDescription = "BGMﾌｧｲﾙ (MP3 WAV)";
  r.filterPatterns = "*.MP3;*.WAV";
  r.fileBufferSize = 255;
  r.title = "ﾌｧｲﾙを開く";
  r.initialDir = folder.toStdString();
  return r;
}

void Touch(const QString& path) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

// An environment variable set for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const QByteArray& value) : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
    qputenv(name, value);
  }
  ~ScopedEnv() {
    if (had_) qputenv(name_, old_); else qunsetenv(name_);
  }

 private:
  const char* name_;
  QByteArray old_;
  bool had_;
};

// The folder of the chosen file, else the user's music folder, else home.
TEST(ChooserStart, TheFilesFolderElseTheMusicFolderElseHome) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const QString home = root.filePath("home"), music = root.filePath("home/曲"), config = root.filePath("config");
  const QString chosen = root.filePath("songs");
  for (const QString& d : {home, music, config, chosen}) ASSERT_TRUE(QDir().mkpath(d));
  {
    QFile dirs(config + "/user-dirs.dirs");
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_MUSIC_DIR=\"$HOME/曲\"\n");
  }
  const ScopedEnv h("HOME", home.toUtf8()), c("XDG_CONFIG_HOME", config.toUtf8());
  const QString none = root.filePath("none");
  EXPECT_EQ(QtFileChooser::StartFolder(Request(chosen)).toStdString(), chosen.toStdString());
  EXPECT_EQ(QtFileChooser::StartFolder(Request(none)).toStdString(), music.toStdString());
  EXPECT_EQ(QtFileChooser::StartFolder(Request()).toStdString(), music.toStdString());
  ASSERT_TRUE(QDir(music).removeRecursively());
  EXPECT_EQ(QtFileChooser::StartFolder(Request()).toStdString(), home.toStdString());

  // And the dialog opens there: a bare name is taken from that folder.
  Touch(chosen + "/a.mp3");
  QString shown;
  WhenOpen([&](QFileDialog& d) {
    shown = d.directory().absolutePath();
    d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("a.mp3"));
    QMetaObject::invokeMethod(&d, "accept");
  });
  QtFileChooser chooser;
  std::string path;
  EXPECT_EQ(chooser.GetOpenFileNameA(Request(chosen), path), 1);
  EXPECT_EQ(shown.toStdString(), chosen.toStdString());
  EXPECT_EQ(path, (chosen + "/a.mp3").toStdString());
}

// A typed name that is not there is refused with a message that names it; the dialog
// stays open for another try, and a cancel then changes nothing.
TEST(ChooserStart, ATypedNameThatIsNotThereIsRefused) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QString message;
  bool stillOpen = false;
  WhenOpen([&](QFileDialog& d) {
    QTimer box;
    box.setInterval(20);
    QObject::connect(&box, &QTimer::timeout, [&] {
      auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!b || !b->isVisible()) return;
      message = b->text();
      b->accept();
    });
    box.start();
    d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("nosuch.mp3"));
    QMetaObject::invokeMethod(&d, "accept");  // returns once the message has been answered
    stillOpen = d.isVisible();
    d.reject();
  });
  QtFileChooser chooser;
  std::string path = "unchanged";
  EXPECT_EQ(chooser.GetOpenFileNameA(Request(dir.path()), path), 0);
  EXPECT_EQ(path, "unchanged");
  EXPECT_TRUE(message.contains(QStringLiteral("nosuch.mp3"))) << message.toStdString();
  EXPECT_TRUE(stillOpen);
}

TEST(ChooserStart, TheListIsInTheDialogsFontAndShowsDatesWhole) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  Touch(dir.filePath("曲目.mp3"));
  Touch(dir.filePath("wave.wav"));
  QFont listFont;
  int dateWidth = 0, widestDate = 0, nameWidth = 0;
  bool detail = false;
  WhenOpen([&](QFileDialog& d) {
    auto* tree = d.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!tree) return d.reject();
    detail = d.viewMode() == QFileDialog::Detail;
    // Once the folder has been read.
    QAbstractItemModel* m = tree->model();
    for (int i = 0; i < 500 && m->rowCount(tree->rootIndex()) < 2; ++i) QTest::qWait(20);
    listFont = tree->font();
    const QFontMetrics metrics(tree->font());
    for (int row = 0; row < m->rowCount(tree->rootIndex()); ++row) {
      const QString date = m->index(row, QtFileChooser::kDateColumn, tree->rootIndex()).data().toString();
      widestDate = std::max(widestDate, metrics.horizontalAdvance(date));
    }
    dateWidth = tree->header()->sectionSize(QtFileChooser::kDateColumn);
    nameWidth = tree->header()->sectionSize(0);
    d.reject();
  });
  QtFileChooser chooser;
  std::string path;
  chooser.GetOpenFileNameA(Request(dir.path()), path);
  EXPECT_TRUE(detail);
  EXPECT_EQ(QFontInfo(listFont).family().toStdString(), QFontInfo(UiFont()).family().toStdString());
  EXPECT_FALSE(QFontInfo(listFont).fixedPitch());
  ASSERT_GT(widestDate, 0);
  EXPECT_GE(dateWidth, widestDate + 8);  // room for the cell's margins
  EXPECT_GE(nameWidth, QFontMetrics(listFont).horizontalAdvance(QStringLiteral("曲目.mp3")));
}

}  // namespace
}  // namespace tessal
