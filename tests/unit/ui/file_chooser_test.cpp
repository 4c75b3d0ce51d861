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

#include <functional>
#include <set>
#include <string>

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

// Runs `inspect` on the file dialog once it is open (it runs modally inside the call).
void WhenOpen(std::function<void(QFileDialog&)> inspect) {
  auto* poll = new QTimer;
  poll->setInterval(20);
  QObject::connect(poll, &QTimer::timeout, [poll, inspect] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    inspect(*dialog);
  });
  poll->start();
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
  const QString saved = QDir::currentPath();
  QDir::setCurrent(dir.path());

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
  const int result = chooser.GetOpenFileNameA(MusicRequest(), path);
  QDir::setCurrent(saved);

  EXPECT_EQ(title.toStdString(), "ﾌｧｲﾙを開く");
  // The filter reads as the description alone, the patterns stay behind it.
  EXPECT_EQ(filterShown.toStdString(), "BGMﾌｧｲﾙ (MP3 WAV)");
  EXPECT_EQ(listed, (std::set<std::string>{"B.Mp3", "a.mp3", "c.WAV", "d.wav"}));
  EXPECT_GT(result, 0);
  EXPECT_EQ(path, QDir(dir.path()).filePath(QStringLiteral("B.Mp3")).toStdString());
}

TEST(QtFileChooser, CancelAndAPathBeyondTheBufferChangeNothing) {
  QtFileChooser chooser;
  std::string path = "unchanged";
  WhenOpen([](QFileDialog& d) { d.reject(); });
  EXPECT_EQ(chooser.GetOpenFileNameA(MusicRequest(), path), 0);
  EXPECT_EQ(path, "unchanged");

  // 255 bytes hold 254 of the path and the NUL.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string folder = dir.path().toStdString() + "/";
  for (const size_t length : {size_t{254}, size_t{255}}) {
    const std::string name(length - folder.size(), 'x');
    WhenOpen([&](QFileDialog& d) {
      d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
          ->setText(QString::fromStdString(folder + name));
      QMetaObject::invokeMethod(&d, "accept");
    });
    path = "unchanged";
    const int result = chooser.GetOpenFileNameA(MusicRequest(), path);
    if (length == 254) {
      EXPECT_GT(result, 0);
      EXPECT_EQ(path, folder + name);
    } else {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(path, "unchanged");
    }
  }
}

}  // namespace
}  // namespace tessal
