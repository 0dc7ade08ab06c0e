/*
 * Runs every UI test offscreen in a right-to-left QApplication with the app theme, dark when
 * ZELU_DARK is set.
 */
#include "theme/ZeluTheme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  // Set before QApplication is built, so the offscreen platform plugin is the one that loads.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setLayoutDirection(Qt::RightToLeft);
  ZeluTheme::apply(app, qEnvironmentVariableIsSet("ZELU_DARK"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
