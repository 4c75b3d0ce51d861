// main() of every test program: a QApplication exists before any test runs. Unit
// tests run on the offscreen platform unless the environment chooses another.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>

#include "ui/fonts.h"
#include "resources_init.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  tessal::InitResources();
  tessal::InstallFontSubstitutions();
  ::testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
