#pragma once
// QtFileChooser: the open-file dialog on Qt.

#include <string>

#include <QtCore/QString>

#include "platform/file_chooser.h"

class QFileDialog;

namespace tessal {

// Qt's own file dialog (not a desktop one, so the patterns match in any letter case on
// every desktop), modal to the owner window.
class QtFileChooser final : public FileChooser {
 public:
  int GetOpenFileNameA(const OpenFileRequest& request, std::string& path) override;
  // The filter text as Qt's dialog takes it: "description (patterns blank-separated)".
  static std::string QtFilter(const OpenFileRequest& request);
  // Why a chosen name is refused (it could never play: a line break, a quote, longer
  // than a path may be), shown to the user; null for every other name.
  static const char* RefusalOf(const std::string& path);
  // Where the dialog opens: the asked folder where it is one, else the user's music
  // folder where there is one, else home.
  static QString StartFolder(const OpenFileRequest& request);
  // The detail list's date column as wide as its widest date, and the dialog as wide
  // as the list then needs.
  static void WidenDateColumn(QFileDialog& dialog);
  static constexpr int kDateColumn = 3;
};

}  // namespace tessal
