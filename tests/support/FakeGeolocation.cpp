/*
 * Stands in for the geolocation channel while the object lives, answering each call from its
 * public fields and recording the method name. requestPermission copies afterRequest into
 * permission, so a later checkPermission sees the new value.
 */
#include "FakeGeolocation.h"

#include "platform/Channels.h"

#include <QTimer>

FakeGeolocation::FakeGeolocation() {
  platform::registerChannel(QString::fromLatin1(zelu::kGeolocationChannel), this);
}

FakeGeolocation::~FakeGeolocation() {
  platform::unregisterChannel(QString::fromLatin1(zelu::kGeolocationChannel));
}

void FakeGeolocation::call(const QString& method, const QVariantMap&, Reply reply) {
  calls.append(method);
  QVariant result;
  QString error;
  if (method == QLatin1String("serviceEnabled")) {
    result = serviceEnabled;
  } else if (method == QLatin1String("checkPermission")) {
    result = permission;
  } else if (method == QLatin1String("requestPermission")) {
    permission = afterRequest;
    result = permission;
  } else if (method == QLatin1String("currentPosition") && failWith.isEmpty()) {
    QVariantMap position;
    position.insert(QStringLiteral("lat"), lat);
    position.insert(QStringLiteral("lng"), lng);
    result = position;
  } else {
    // When failWith is set, an unknown method reports that error too, instead of "unknown method".
    error = failWith.isEmpty() ? QStringLiteral("unknown method ") + method : failWith;
  }
  // The answer is posted to the event loop, so the caller gets it only after call returns and the
  // loop runs.
  QTimer::singleShot(0, [reply = std::move(reply), result, error] { reply(result, error); });
}
