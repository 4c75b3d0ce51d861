#pragma once
// HomePage: the address the settings dialog's home-page label shows and opens.
#include <QtCore/QString>

namespace tessal {

// `configured` when the build names an address; otherwise the file at `readme` as a fully
// encoded file URL, so that a folder whose name has a blank, an accent, a '#' or a '%' still
// names the file when the address is read back.
QString HomePage(const QString& configured, const QString& readme);

// The address of this build (TESSAL_HOME_PAGE, or the installed README).
QString HomePage();

}  // namespace tessal
