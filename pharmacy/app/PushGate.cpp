/*
 * Keeps the push service in step with the session. The constructor watches sessionProvider and
 * applies the current status once. setEnabled starts or stops the service only when the signed-in
 * state actually changes. Of the two callbacks it installs, the first navigates after a zero-delay
 * timer, and the second shows a notice whose action navigates. Both navigate through open, which
 * maps the payload with locationFor.
 */
#include "app/PushGate.h"

#include "providers/CoreProviders.h"
#include "push/PushService.h"
#include "session/PharmacySession.h"

#include <QPointer>
#include <QTimer>

PushGate::PushGate(state::Container& container, Navigate navigate, ShowNotice notice, QObject* parent)
    : QObject(parent), container_(container), navigate_(std::move(navigate)), notice_(std::move(notice)) {
  state::watch(this, container_, sessionProvider,
               [this](const StaffSession& s) { setEnabled(s.status == SessionStatus::signedIn); });
  // Applies the status at construction. Because setEnabled compares with enabled_, the same status
  // arriving again from the watch does nothing.
  setEnabled(container_.read(sessionProvider).status == SessionStatus::signedIn);
}

QString PushGate::locationFor(const QVariantMap& data) {
  // order_id wins over conversation_id, so {order_id: 42, conversation_id: 7} gives "/orders/42".
  if (data.contains(QStringLiteral("order_id")))
    return QStringLiteral("/orders/") + data.value(QStringLiteral("order_id")).toString();
  if (data.contains(QStringLiteral("conversation_id")))
    return QStringLiteral("/chat/") + data.value(QStringLiteral("conversation_id")).toString();
  return QStringLiteral("/");
}

void PushGate::open(const QVariantMap& data) const {
  if (navigate_) navigate_(locationFor(data));
}

void PushGate::setEnabled(bool enabled) {
  // A repeated state is ignored, so the service is started or stopped once per transition.
  if (enabled == enabled_) return;
  enabled_ = enabled;
  auto push = container_.read(pushServiceProvider);
  if (!enabled) {
    push->stop();
    return;
  }
  // The push service keeps these callbacks and may call them after the gate is deleted. QPointer
  // turns null then, and every callback checks it before touching the gate.
  QPointer<PushGate> self(this);
  push->setCallbacks(
      [self](const QVariantMap& data) {
        // After the current frame, and only while the gate is still there.
        QTimer::singleShot(0, [self, data] {
          if (self) self->open(data);
        });
      },
      [self](const QString& title, const QString& body, const QVariantMap& data) {
        if (self && self->notice_) self->notice_(title, body, [self, data] {
          if (self) self->open(data);
        });
      });
  push->start();
}
