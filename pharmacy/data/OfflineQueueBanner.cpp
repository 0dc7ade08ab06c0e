/*
 * Shows the offline sales queue as a card and lets the user send or delete its sales. The
 * constructor builds a fixed top row (icon, count label, send button) and an empty column for
 * refused sales. It then watches offlineQueueProvider, so each new queue value reruns render,
 * which rebuilds only the refused rows. send and remove act through the OfflineSales object read
 * from the container, then invalidate offlineQueueProvider; the watch then delivers the refreshed
 * queue and the card redraws.
 */
#include "data/OfflineQueueBanner.h"

#include "api/JsonRules.h"
#include "data/DataProviders.h"
#include "dialogs/Dialogs.h"
#include "format/Fmt.h"
#include "theme/Icons.h"
#include "theme/ZeluTheme.h"
#include "widgets/BusyButton.h"
#include "widgets/Notices.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

OfflineQueueBanner::OfflineQueueBanner(state::Container& container, std::function<void()> salesSent, QWidget* parent)
    : QFrame(parent), container_(container), salesSent_(std::move(salesSent)) {
  setObjectName(QStringLiteral("offlineQueueBanner"));
  // Lets the style sheet below paint the rounded background of this QFrame subclass.
  setAttribute(Qt::WA_StyledBackground, true);
  // Amber 0xF2A900 at 12 % opacity.
  setStyleSheet(QStringLiteral("QFrame#offlineQueueBanner { background: rgba(242, 169, 0, 31); border-radius: 12px; }"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 12, 16, 12);
  column->setSpacing(8);

  auto* first = new QHBoxLayout();
  auto* icon = new QLabel(this);
  icon->setPixmap(Icons::pixmap(QStringLiteral("cloud_off"), 22, QColor(0xB0, 0x7A, 0x00)));
  first->addWidget(icon);
  count_ = new QLabel(this);
  count_->setObjectName(QStringLiteral("offlineQueueCount"));
  count_->setWordWrap(true);
  first->addWidget(count_, 1);
  // The row stays while a send runs: rebuilding it would take the running button away.
  send_ = new BusyButton(QStringLiteral("أرسلها"), [this]() { return send(); }, this);
  send_->setObjectName(QStringLiteral("offlineQueueSend"));
  first->addWidget(send_);
  column->addLayout(first);

  refused_ = new QVBoxLayout();
  refused_->setSpacing(6);
  column->addLayout(refused_);

  // Starts hidden; render shows the card only for a non-empty queue.
  hide();
  // Each later value of the provider rerenders the card, and a value that is not loaded hides it.
  state::watch(this, container_, offlineQueueProvider, [this](const AsyncValue<QList<QJsonObject>>& v) {
    if (v.hasValue()) render(v.value());
    else hide();
  });
  // Draws the value already present so the card does not wait for a later change; if nothing is
  // loaded yet the card stays hidden.
  const AsyncValue<QList<QJsonObject>> now = container_.read(offlineQueueProvider);
  if (now.hasValue()) render(now.value());
}

// An offline stop reports only how many were sent before it. Otherwise the text gives the sent
// count, then a refused clause when at least one was refused, then the full stop. For example,
// online with 3 sent and 1 refused gives the sent-3 text, the refused-1 clause and ".".
QString OfflineQueueBanner::flushMessage(const FlushResult& r) {
  if (r.offline) return QStringLiteral("لا يوجد اتصال بالإنترنت بعد. أُرسل %1.").arg(Fmt::n(r.sent));
  QString text = QStringLiteral("أُرسِل %1").arg(Fmt::n(r.sent));
  if (r.refused >= 1) text += QStringLiteral("، ورُفض %1 (راجع السبب)").arg(Fmt::n(r.refused));
  return text + QStringLiteral(".");
}

void OfflineQueueBanner::render(const QList<QJsonObject>& queue) {
  // Hidden whenever the queue is empty, so the send button only shows when there is something to
  // send.
  setVisible(!queue.isEmpty());
  count_->setText(QStringLiteral("%1 عملية بيع بانتظار الاتصال بالإنترنت").arg(Fmt::n(queue.size())));
  // Takes out every old refused row and deletes its widget before building the new ones; the top
  // row is left alone.
  while (QLayoutItem* item = refused_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const ThemeTokens& t = ZeluTheme::current();
  for (const QJsonObject& record : queue) {
    // Only records carrying an error, as settle marks a refusal, get a row; the others are just
    // counted.
    if (!record.contains(QStringLiteral("error"))) continue;
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("offlineQueueRefused"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto* reason = new QLabel(QStringLiteral("رُفضت: %1").arg(json::textForm(record.value(QStringLiteral("error")))), row);
    reason->setObjectName(QStringLiteral("offlineQueueError"));
    reason->setWordWrap(true);
    reason->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(t.error.name()));
    texts->addWidget(reason);
    auto* hint = new QLabel(QStringLiteral("صحّح المخزون وأعد إرسالها، أو احذفها إن سُجّلت بطريقة أخرى"), row);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(t.muted.name()));
    texts->addWidget(hint);
    line->addLayout(texts, 1);
    auto* del = new QToolButton(row);
    del->setObjectName(QStringLiteral("offlineQueueDelete"));
    del->setIcon(Icons::icon(QStringLiteral("delete"), t.error));
    del->setToolTip(QStringLiteral("حذف"));
    del->setAutoRaise(true);
    del->setCursor(Qt::PointingHandCursor);
    // The ref is copied into the lambda, so each delete button acts on its own record; the row and
    // its button are destroyed at the next render.
    const QString ref = json::textForm(record.value(QStringLiteral("client_ref")));
    // remove's task is not awaited here, which is why it reports its own failures.
    connect(del, &QToolButton::clicked, this, [this, ref] { remove(ref); });
    line->addWidget(del);
    refused_->addWidget(row);
  }
}

QCoro::Task<> OfflineQueueBanner::send() {
  // The banner may be destroyed while flush runs, so the container pointer and the callback copy
  // are taken before the first wait and used afterwards, and the QPointer guards the notice.
  QPointer<OfflineQueueBanner> self(this);
  const std::shared_ptr<OfflineSales> sales = container_.read(offlineSalesProvider);
  state::Container* container = &container_;
  const std::function<void()> salesSent = salesSent_;
  std::exception_ptr failure;
  FlushResult result;
  try {
    // A failure is held rather than let out at once, so the queue refresh and salesSent run either
    // way.
    result = co_await sales->flush();
  } catch (...) {
    failure = std::current_exception();
  }
  // What was sent before a failure is gone from the queue either way.
  container->invalidate(offlineQueueProvider);
  if (salesSent) salesSent();
  if (failure) std::rethrow_exception(failure);  // BusyButton shows it
  // The notice goes out only if the banner still exists.
  if (self) showInfo(self, flushMessage(result));
}

// Runs detached from a click, so it reports its own failure.
QCoro::Task<> OfflineQueueBanner::remove(QString clientRef) {
  QPointer<OfflineQueueBanner> self(this);
  // Nothing happens unless the user confirms. The banner may be gone once the dialog returns, so
  // self is checked before container_ is touched.
  const bool yes = co_await confirmDialog(this, QStringLiteral("حذف عملية البيع؟"), QStringLiteral("لن تُسجَّل في النظام."),
                                          QStringLiteral("مسح"), true);
  if (!yes || !self) co_return;
  state::Container* container = &container_;
  try {
    const std::shared_ptr<OfflineSales> sales = container->read(offlineSalesProvider);
    co_await sales->drop(clientRef);
    // Invalidating makes the watch redraw the card without the dropped record.
    container->invalidate(offlineQueueProvider);
  } catch (...) {
    if (self) showError(self, std::current_exception());
  }
}
