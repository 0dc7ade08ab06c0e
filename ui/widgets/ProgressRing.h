/*
 * Declares the indeterminate ring: the diameter fixes both its size and its size hint, and a frame
 * timer and a clock drive the animation.
 */
#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

// An indeterminate circular progress indicator; it animates only while visible.
class ProgressRing : public QWidget {
  Q_OBJECT
 public:
  explicit ProgressRing(int diameter, qreal stroke, QColor colour, QWidget* parent = nullptr);

  QSize sizeHint() const override { return QSize(diameter_, diameter_); }

 protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;

 private:
  int diameter_;
  qreal stroke_;
  QColor colour_;
  // Only asks for repaints; the drawn angles come from clock_.
  QTimer frame_;
  QElapsedTimer clock_;
};
