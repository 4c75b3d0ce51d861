#include "ui/file_chooser.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QStandardPaths>
#include <QtGui/QFontMetrics>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QWidget>

#include <climits>

#include "ui/focus_return.h"
#include "ui/fonts.h"

namespace tessal {

namespace {

// A message the dialog shows over itself (a name that is not there) takes the keyboard;
// once it has gone the keyboard comes back to the dialog, as a window manager would
// give it back (without one the X server leaves it on the root window).
class MessageFocusReturn final : public QObject {
 public:
  explicit MessageFocusReturn(QWidget* dialog) : dialog_(dialog) { qApp->installEventFilter(this); }
  ~MessageFocusReturn() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* w = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::Show && w && w->isWindow() && w != dialog_ && Over(w))
      focus_ = dialog_->focusWidget();
    if (event->type() == QEvent::Hide && w && w->isWindow() && w != dialog_ && Over(w)) {
      QPointer<QWidget> dialog = dialog_, focus = focus_;
      QTimer::singleShot(0, dialog_, [dialog, focus] {
        if (!dialog || !dialog->isVisible()) return;
        dialog->activateWindow();
        if (focus && focus->window() == dialog) focus->setFocus(Qt::ActiveWindowFocusReason);
      });
    }
    return false;
  }

 private:
  bool Over(QWidget* w) const { return w->parentWidget() && w->parentWidget()->window() == dialog_; }
  QWidget* dialog_;
  QPointer<QWidget> focus_;
};

}  // namespace

std::string QtFileChooser::QtFilter(const OpenFileRequest& request) {
  std::string patterns = request.filterPatterns;
  for (char& c : patterns)
    if (c == ';') c = ' ';
  return request.filterDescription + " (" + patterns + ")";
}

const char* QtFileChooser::RefusalOf(const std::string& path) {
  if (path.find_first_of("\r\n") != std::string::npos)
    return "改行を含む名前のファイルは選べません。";
  // A media command takes the name in quotes, so one with a quote cannot be opened.
  if (path.find('"') != std::string::npos) return "\"を含む名前のファイルは選べません。";
  if (path.size() >= PATH_MAX) return "ファイル名が長すぎます。";
  return nullptr;
}

QString QtFileChooser::StartFolder(const OpenFileRequest& request) {
  const auto folder = [](const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); };
  const QString asked = QFile::decodeName(QByteArray::fromStdString(request.initialDir));
  if (folder(asked)) return QFileInfo(asked).absoluteFilePath();
  // The user's music folder (XDG_MUSIC_DIR of the user's folders), else home.
  const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
  if (folder(music)) return music;
  return QDir::homePath();
}

void QtFileChooser::WidenDateColumn(QFileDialog& dialog) {
  auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (!tree) return;
  // The widest date the list can show, in the list's own font and the model's format.
  const QDateTime widest(QDate(2000, 12, 28), QTime(23, 58, 58));
  const QString sample = QLocale::system().toString(widest, QLocale::ShortFormat);
  const QFontMetrics metrics(tree->font());
  const int margin = 2 * tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 16;
  const int width = metrics.horizontalAdvance(sample) + margin;
  QHeaderView* header = tree->header();
  if (header->count() > kDateColumn && header->sectionSize(kDateColumn) < width)
    header->resizeSection(kDateColumn, width);
  const int needed = header->length() + 2 * tree->frameWidth() + 240;  // and the side bar
  if (dialog.width() < needed) dialog.resize(needed, dialog.height());
}

int QtFileChooser::GetOpenFileNameA(const OpenFileRequest& request, std::string& path) {
  // The owner identity is the owner's widget (see PointerQuery for the same convention).
  auto* owner = const_cast<QWidget*>(static_cast<const QWidget*>(request.owner));
  QFileDialog dialog(owner, QString::fromStdString(request.title));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  // Only a file that is there: a typed name that is not is refused with the dialog's
  // own message, and the dialog stays open for another try.
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDirectory(StartFolder(request));
  dialog.setFont(UiFont());
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // The filter reads as its description, as the Windows dialog shows it; the patterns
  // Qt needs in the text stay out of sight.
  dialog.setOption(QFileDialog::HideNameFilterDetails, true);
  dialog.setNameFilter(QString::fromStdString(QtFilter(request)));
  WidenDateColumn(dialog);
  const FocusReturn back(owner);
  const MessageFocusReturn messages(&dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return 0;
  const std::string chosen = QFile::encodeName(dialog.selectedFiles().front()).toStdString();
  // The settings file keeps any name whole (core/text/exact_ansi.h), so nothing is cut to
  // the A function's buffer. Only what can never play is refused, and the user is told.
  if (const char* why = RefusalOf(chosen)) {
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(request.title),
                    QString::fromUtf8(why), QMessageBox::Ok, owner);
    box.exec();
    return 0;
  }
  path = chosen;
  return 1;
}

}  // namespace tessal
