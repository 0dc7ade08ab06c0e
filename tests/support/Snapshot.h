#pragma once

#include <QDir>
#include <QString>
#include <QWidget>

// Saves what the user would see when ZELU_SCREENSHOTS names a folder; ZELU_DARK marks the
// dark theme in the file name.
inline void snapshot(QWidget& w, const QString& name) {
  const QString dir = qEnvironmentVariable("ZELU_SCREENSHOTS");
  if (dir.isEmpty()) return;
  QDir().mkpath(dir);
  const QString theme = qEnvironmentVariableIsSet("ZELU_DARK") ? QStringLiteral("-dark") : QStringLiteral("-light");
  w.grab().save(QDir(dir).filePath(name + theme + QStringLiteral(".png")));
}
