// The home-page address: the installed README as a file address that names the file again
// when read back the way the desktop opener reads it, whatever the install folder is called.

#include <gtest/gtest.h>

#include <QtCore/QUrl>

#include "app/settings/home_page.h"

namespace tessal {
namespace {

TEST(HomePage, TheReadmeIsAFileAddressThatNamesItAgain) {
  const char* const folders[] = {
      "/usr/local/share/doc/tessal",
      "/home/me/My Programs/share/doc/tessal",
      "/home/josé/.local/share/doc/tessal",
      "/opt/tessal#2/100%/share/doc/tessal",
      "/opt/テッサル?/share/doc/tessal",
  };
  for (const char* folder : folders) {
    const QString readme = QString::fromUtf8(folder) + "/README.md";
    const QString address = HomePage(QString(), readme);
    const QUrl url(address, QUrl::StrictMode);  // as the shell opener reads it
    ASSERT_TRUE(url.isValid()) << address.toStdString();
    EXPECT_TRUE(url.isLocalFile()) << address.toStdString();
    EXPECT_EQ(url.toLocalFile(), readme) << address.toStdString();
  }
  // A plain folder gives the plain address.
  EXPECT_EQ(HomePage(QString(), "/usr/share/doc/tessal/README.md"),
            QStringLiteral("file:///usr/share/doc/tessal/README.md"));
}

TEST(HomePage, AnAddressTheBuildNamesIsShownAsGiven) {
  EXPECT_EQ(HomePage("https://example.org/tessal/", "/usr/share/doc/tessal/README.md"),
            QStringLiteral("https://example.org/tessal/"));
}

}  // namespace
}  // namespace tessal
