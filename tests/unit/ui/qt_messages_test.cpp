#include <gtest/gtest.h>

#include <QtCore/QtGlobal>

#include "ui/qt_messages.h"

namespace tessal {
namespace {

// A warning the toolkit gives at every frame reaches standard error once; each other
// warning once too, as one line; debug messages not at all.
TEST(QtMessages, EachWarningOnceAsOneLine) {
  InstallQtMessageOnce("tessal");
  testing::internal::CaptureStderr();
  for (int i = 0; i < 500; ++i) qWarning("QPainter::begin: Paint device returned engine == 0");
  qWarning("another\nwarning");
  qWarning("another\nwarning");
  qDebug("chatter");
  const std::string err = testing::internal::GetCapturedStderr();
  qInstallMessageHandler(nullptr);
  EXPECT_EQ(err,
            "tessal: QPainter::begin: Paint device returned engine == 0\n"
            "tessal: another warning\n");
}

}  // namespace
}  // namespace tessal
