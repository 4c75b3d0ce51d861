// main() of every test program: a QApplication exists before any test runs. Unit
// tests run on the offscreen platform unless the environment chooses another. A run
// whose cases all skipped ends with 77, which ctest shows as skipped, not passed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>

#include "ui/fonts.h"
#include "resources_init.h"

namespace {

QtMessageHandler qtHandler = nullptr;

// The offscreen platform has no stacking order and says so on every raise() of a shown
// window: a line per saver the unit tests open, nothing a test looks at.
void Filter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message == QLatin1String("This plugin does not support raise()")) return;
  qtHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qtHandler = qInstallMessageHandler(Filter);
  QApplication app(argc, argv);
  tessal::InitResources();
  tessal::InstallFontSubstitutions();
  ::testing::InitGoogleMock(&argc, argv);
  const int failed = RUN_ALL_TESTS();
  const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
  if (failed == 0 && run.successful_test_count() == 0 && run.skipped_test_count() > 0) return 77;
  return failed;
}
