// The real open-file dialog of the settings dialog's "..." button, driven through its
// widgets on the offscreen platform.
#include <gtest/gtest.h>

#include <QtCore/QAbstractItemModel>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QMessageBox>

#include <functional>
#include <set>
#include <string>

#include "file_dialog_wait.h"
#include "ui/file_chooser.h"

namespace tessal {
namespace {

OpenFileRequest MusicRequest() {
  OpenFileRequest r;
  r.filterDescription = "BGMﾌｧｲﾙ (MP3 WAV)";
  r.filterPatterns = "*.MP3;*.WAV";
  r.fileBufferSize = 255;
  r.title = "ﾌｧｲﾙを開く";
  return r;
}

// The names the dialog lists, once its folder has been read.
std::set<std::string> Listed(QFileDialog& dialog, size_t expected) {
  auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
  std::set<std::string> names;
  QElapsedTimer clock;
  clock.start();
  while (view && clock.elapsed() < 10000) {
    names.clear();
    QAbstractItemModel* m = view->model();
    const QModelIndex root = view->rootIndex();
    for (int i = 0; i < m->rowCount(root); ++i)
      names.insert(m->index(i, 0, root).data().toString().toStdString());
    if (names.size() >= expected) break;
    QTest::qWait(20);
  }
  return names;
}

TEST(QtFileChooser, ShowsTheTitleAndFilterAndListsMusicInAnyLetterCase) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const char* name : {"a.mp3", "B.Mp3", "c.WAV", "d.wav", "notes.txt", "e.mp3x"}) {
    QFile f(dir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }

  QString title, filterShown;
  std::set<std::string> listed;
  WhenOpen([&](QFileDialog& d) {
    title = d.windowTitle();
    if (auto* types = d.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
      filterShown = types->currentText();
    listed = Listed(d, 4);
    d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("B.Mp3"));
    QMetaObject::invokeMethod(&d, "accept");
  });
  QtFileChooser chooser;
  std::string path = "unchanged";
  OpenFileRequest request = MusicRequest();
  request.initialDir = dir.path().toStdString();
  const int result = chooser.GetOpenFileNameA(request, path);

  EXPECT_EQ(title.toStdString(), "ﾌｧｲﾙを開く");
  // The filter reads as the description alone, the patterns stay behind it.
  EXPECT_EQ(filterShown.toStdString(), "BGMﾌｧｲﾙ (MP3 WAV)");
  EXPECT_EQ(listed, (std::set<std::string>{"B.Mp3", "a.mp3", "c.WAV", "d.wav"}));
  EXPECT_GT(result, 0);
  EXPECT_EQ(path, QDir(dir.path()).filePath(QStringLiteral("B.Mp3")).toStdString());
}

// Picks `name` in the dialog once it opens.
void ChooseWhenOpen(const std::string& name) {
  WhenOpen([name](QFileDialog& d) {
    d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QString::fromStdString(name));
    QMetaObject::invokeMethod(&d, "accept");
  });
}

// Answers every message box that shows while it lives, keeping the last text.
struct BoxWatch {
  QString text;
  QTimer poll;
  BoxWatch() {
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [this] {
      auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!b || !b->isVisible()) return;
      text = b->text();
      b->accept();
    });
    poll.start();
  }
};

TEST(QtFileChooser, CancelChangesNothing) {
  QtFileChooser chooser;
  std::string path = "unchanged";
  WhenOpen([](QFileDialog& d) { d.reject(); });
  EXPECT_EQ(chooser.GetOpenFileNameA(MusicRequest(), path), 0);
  EXPECT_EQ(path, "unchanged");
}

// Every name that can play is taken whole, beyond the A function's 255 bytes and beyond
// code page 932; a name that can never play is refused, and the user is told why.
TEST(QtFileChooser, TakesEveryNameThatCanPlayAndSaysWhyItRefusesOne) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string folder = dir.path().toStdString() + "/";
  const std::string deep = std::string(120, 'd') + "/" + std::string(120, 'e');
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder + deep)));
  struct Case {
    std::string name;
    bool taken;
  };
  const Case cases[] = {
      {deep + "/" + std::string(300 - folder.size() - deep.size() - 1, 'x') + ".mp3", true},
      {"Café.mp3", true},
      {"曲〜.mp3", true},
      {"简体中文.wav", true},
      {"two\nlines.mp3", false},
  };
  QtFileChooser chooser;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile file(QString::fromStdString(folder + c.name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    BoxWatch box;
    ChooseWhenOpen(folder + c.name);
    std::string path = "unchanged";
    const int result = chooser.GetOpenFileNameA(MusicRequest(), path);
    if (c.taken) {
      EXPECT_GT(result, 0);
      EXPECT_EQ(path, folder + c.name);
      EXPECT_TRUE(box.text.isEmpty());
    } else {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(path, "unchanged");
      EXPECT_TRUE(box.text.contains(QString::fromUtf8("選べません"))) << box.text.toStdString();
    }
  }
  // Qt's dialog reads a typed name with quotes as a list of names, so this one is asked
  // of the rule alone: a media command cannot carry it.
  EXPECT_NE(QtFileChooser::RefusalOf(folder + "a \"quoted\" name.mp3"), nullptr);
  EXPECT_EQ(QtFileChooser::RefusalOf(folder + "it's 100% (live).mp3"), nullptr);
}

}  // namespace
}  // namespace tessal
