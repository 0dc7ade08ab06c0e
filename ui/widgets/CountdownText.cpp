/*
 * A label that counts down to a fixed moment: a one-second timer re-reads the clock on each tick
 * and rewrites the text, then stops itself once the moment has passed.
 */
#include "widgets/CountdownText.h"

#include "format/Fmt.h"

CountdownText::CountdownText(QDateTime until, QString prefix, QString expiredText, QWidget* parent)
    : QLabel(parent), until_(std::move(until)), prefix_(std::move(prefix)), expiredText_(std::move(expiredText)) {
  tick_.setInterval(1000);
  connect(&tick_, &QTimer::timeout, this, &CountdownText::refresh);
  tick_.start();
  // Called once here so the text is correct straight away rather than a second later.
  refresh();
}

QString CountdownText::format(qint64 secondsLeft) {
  const qint64 s = qMax<qint64>(secondsLeft, 0);
  const QString minutesSeconds = Fmt::two((s / 60) % 60) + QLatin1Char(':') + Fmt::two(s % 60);
  // Negative input is clamped to zero; e.g. 3725 s gives minutes (62 % 60) = 2 and seconds 5, and
  // hours 1 in front.
  if (s < 3600) return minutesSeconds;
  return Fmt::n(double(s / 3600)) + QLatin1Char(':') + minutesSeconds;
}

void CountdownText::refresh() {
  const qint64 leftMs = QDateTime::currentDateTime().msecsTo(until_);
  if (leftMs > 0) {
    setText(prefix_ + QLatin1Char(' ') + format(leftMs / 1000));
  } else {
    setText(expiredText_);
    tick_.stop();  // nothing changes any more
  }
}
