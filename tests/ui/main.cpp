#include "theme/ZeluTheme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QWidget>

// Saves what the user would see when ZELU_SCREENSHOTS names a folder (ZELU_DARK: dark theme).
void snapshot(QWidget& w, const QString& name) {
  const QString dir = qEnvironmentVariable("ZELU_SCREENSHOTS");
  if (dir.isEmpty()) return;
  QDir().mkpath(dir);
  const QString theme = qEnvironmentVariableIsSet("ZELU_DARK") ? QStringLiteral("-dark") : QStringLiteral("-light");
  w.grab().save(QDir(dir).filePath(name + theme + QStringLiteral(".png")));
}

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setLayoutDirection(Qt::RightToLeft);
  ZeluTheme::apply(app, qEnvironmentVariableIsSet("ZELU_DARK"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
