#include "ui/file_chooser.h"

#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QWidget>

#include <climits>

#include "ui/focus_return.h"

namespace tessal {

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

int QtFileChooser::GetOpenFileNameA(const OpenFileRequest& request, std::string& path) {
  // The owner identity is the owner's widget (see PointerQuery for the same convention).
  auto* owner = const_cast<QWidget*>(static_cast<const QWidget*>(request.owner));
  QFileDialog dialog(owner, QString::fromStdString(request.title));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // The filter reads as its description, as the Windows dialog shows it; the patterns
  // Qt needs in the text stay out of sight.
  dialog.setOption(QFileDialog::HideNameFilterDetails, true);
  dialog.setNameFilter(QString::fromStdString(QtFilter(request)));
  const FocusReturn back(owner);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return 0;
  const std::string chosen = QFile::encodeName(dialog.selectedFiles().front()).toStdString();
  // The settings file keeps any name whole (core/exact_ansi.h), so nothing is cut to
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
