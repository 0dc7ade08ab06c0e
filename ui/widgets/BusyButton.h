#pragma once

#include <qcoro/qcorotask.h>

#include <QColor>
#include <QPushButton>

#include <functional>

class ProgressRing;

// A filled button that runs an action: while it runs the button is disabled and shows a
// progress ring in place of its label. One press runs the action once.
class BusyButton : public QPushButton {
  Q_OBJECT
 public:
  using Action = std::function<QCoro::Task<>()>;

  BusyButton(const QString& label, Action action, QWidget* parent = nullptr, QColor colour = {});

  // Runs the action and rethrows its failure; does nothing while a run is in flight.
  QCoro::Task<> run();
  bool isBusy() const { return busy_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QCoro::Task<> runFromClick();
  void setBusy(bool busy);
  void applyColour();

  Action action_;
  QColor colour_;
  bool busy_ = false;
  ProgressRing* ring_ = nullptr;
};
