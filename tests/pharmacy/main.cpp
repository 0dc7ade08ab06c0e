#include "theme/ZeluTheme.h"

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // As the program runs: right to left, in the brand's theme (ZELU_DARK: the dark one).
  QApplication::setLayoutDirection(Qt::RightToLeft);
  ZeluTheme::apply(app, qEnvironmentVariableIsSet("ZELU_DARK"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
