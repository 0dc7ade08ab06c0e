/*
 * Keeps a process-wide table from names to channels and turns a channel's callback reply into an
 * awaitable coroutine result. invoke looks the channel up, calls it with a shared PendingCall that
 * the reply fills in, and suspends on its finished signal only when the reply has not already
 * arrived.
 */
#include "platform/Channels.h"

#include <qcoro/qcorosignal.h>

#include <QHash>
#include <QObject>

#include <memory>

namespace platform {
namespace {

QHash<QString, zelu::PlatformChannel*>& registry() {
  static QHash<QString, zelu::PlatformChannel*> r;
  return r;
}

// Carries one answer from the channel's callback to the awaiting coroutine.
class PendingCall : public QObject {
  Q_OBJECT
 public:
  bool done = false;
  QVariant result;
  QString error;
 Q_SIGNALS:
  void finished();
};

}  // namespace

void registerChannel(const QString& name, zelu::PlatformChannel* ch) { registry().insert(name, ch); }
void unregisterChannel(const QString& name) { registry().remove(name); }
zelu::PlatformChannel* channel(const QString& name) { return registry().value(name); }

QCoro::Task<QVariant> invoke(QString name, QString method, QVariantMap args) {
  zelu::PlatformChannel* ch = channel(name);
  if (!ch) throw PlatformException(QStringLiteral("platform channel not available: ") + name);
  auto pending = std::make_shared<PendingCall>();
  ch->call(method, args, [pending](const QVariant& result, const QString& error) {
    // Only the first reply counts; any later call of the same callback is dropped.
    if (pending->done) return;
    pending->result = result;
    pending->error = error;
    pending->done = true;
    Q_EMIT pending->finished();
  });
  // The reply may come before call returns. Awaiting in that case would wait for a signal that was
  // already emitted.
  if (!pending->done) co_await qCoro(pending.get(), &PendingCall::finished);
  if (!pending->error.isEmpty()) throw PlatformException(pending->error);
  co_return QVariant(pending->result);
}

}  // namespace platform

#include "Channels.moc"
