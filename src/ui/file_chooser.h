#pragma once
// QtFileChooser: the open-file dialog on Qt.

#include <string>

#include "platform/file_chooser.h"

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
};

}  // namespace tessal
