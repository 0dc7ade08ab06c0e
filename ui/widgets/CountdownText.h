#pragma once

#include <QDateTime>
#include <QLabel>
#include <QTimer>

// The time left until a moment, refreshed every second: "{prefix} ٠٤:٥٩", then the expired text.
class CountdownText : public QLabel {
  Q_OBJECT
 public:
  CountdownText(QDateTime until, QString prefix, QString expiredText, QWidget* parent = nullptr);

  // "٠١:٠٥" under an hour, "١:٠٢:٠٥" from an hour on.
  static QString format(qint64 secondsLeft);

 private:
  void refresh();

  QDateTime until_;
  QString prefix_;
  QString expiredText_;
  QTimer tick_;
};
