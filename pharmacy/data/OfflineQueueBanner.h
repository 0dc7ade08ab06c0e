#pragma once

#include "data/OfflineSales.h"
#include "state/Container.h"

#include <qcoro/qcorotask.h>

#include <QFrame>
#include <QJsonObject>
#include <QList>

#include <functional>

class BusyButton;
class QLabel;
class QVBoxLayout;

// The sales screen's card of sales waiting for a connection: their count, a button that sends
// them, and one row per sale the server refused, with its reason and a delete button. Hidden
// while the queue is empty (or not read yet).
class OfflineQueueBanner : public QFrame {
  Q_OBJECT
 public:
  // `salesSent` runs after every send, for the screen to reload the day's sales.
  OfflineQueueBanner(state::Container& container, std::function<void()> salesSent = {}, QWidget* parent = nullptr);

  // The notice after a send.
  static QString flushMessage(const FlushResult& r);

  QCoro::Task<> send();
  QCoro::Task<> remove(QString clientRef);

 private:
  void render(const QList<QJsonObject>& queue);

  state::Container& container_;
  std::function<void()> salesSent_;
  QLabel* count_ = nullptr;
  BusyButton* send_ = nullptr;
  QVBoxLayout* refused_ = nullptr;
};
