/*
 * Chooses between two build-time strings, turning the local path into a URL only when no address
 * is configured.
 */
#include "app/settings/home_page.h"

#include <QtCore/QUrl>

#ifndef TESSAL_HOME_PAGE
#define TESSAL_HOME_PAGE ""
#endif
#ifndef TESSAL_README
#define TESSAL_README ""
#endif

namespace tessal {

QString HomePage(const QString& configured, const QString& readme) {
  // With both empty the result is empty, not a URL without a file.
  if (!configured.isEmpty() || readme.isEmpty()) return configured;
  return QUrl::fromLocalFile(readme).toString(QUrl::FullyEncoded);
}

QString HomePage() {
  return HomePage(QString::fromUtf8(TESSAL_HOME_PAGE), QString::fromUtf8(TESSAL_README));
}

}  // namespace tessal
