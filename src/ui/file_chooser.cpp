#include "ui/file_chooser.h"

#include <QtCore/QString>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QWidget>

#include "core/cp932.h"

namespace tessal {

std::string QtFileChooser::QtFilter(const OpenFileRequest& request) {
  std::string patterns = request.filterPatterns;
  for (char& c : patterns)
    if (c == ';') c = ' ';
  return request.filterDescription + " (" + patterns + ")";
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
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return 0;
  const std::string chosen = dialog.selectedFiles().front().toStdString();
  // The A function's buffer holds code page 932 bytes and a NUL: a name it cannot hold
  // makes the dialog fail rather than hand back a damaged path.
  const std::string ansi = Utf8ToCp932(chosen);
  if (Cp932ToUtf8(ansi) != chosen || ansi.size() + 1 > request.fileBufferSize) return 0;
  path = chosen;
  return 1;
}

}  // namespace tessal
