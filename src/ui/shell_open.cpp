#include "ui/shell_open.h"

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

namespace tessal {

namespace {
constexpr intptr_t kFileNotFound = 2;     // SE_ERR_FNF
constexpr intptr_t kNoAssociation = 31;   // SE_ERR_NOASSOC
constexpr intptr_t kSuccess = 42;
}  // namespace

intptr_t DesktopShellOpen::ShellExecuteA(const void*, std::string_view operation,
                                         std::string_view file, std::string_view,
                                         std::string_view, int) {
  if (operation != "open") return kNoAssociation;
  const QUrl url(QString::fromUtf8(file.data(), static_cast<qsizetype>(file.size())),
                 QUrl::StrictMode);
  // A relative or malformed text names nothing a URL handler could open.
  if (!url.isValid() || url.isRelative()) return kFileNotFound;
  return QDesktopServices::openUrl(url) ? kSuccess : kNoAssociation;
}

}  // namespace tessal
