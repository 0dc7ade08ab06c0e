/*
 * Serves the geolocation channel from one position source that the channel creates lazily and
 * owns. Each currentPosition call attaches two temporary connections to that shared source and
 * asks for one update. It replies from the first valid position or error, then drops both
 * connections. The permission methods only report whether a source exists.
 */
#include "plugins/Geolocation.h"

#include <QGeoPositionInfoSource>

#include <array>
#include <memory>

namespace host {
namespace {

// Passed to requestUpdate; when no fix arrives within this many milliseconds, the source reports
// an error, and that error becomes the reply.
constexpr int kPositionTimeoutMs = 15000;

}  // namespace

Geolocation::Geolocation() = default;
Geolocation::~Geolocation() = default;

// Created on first use: looking for a source loads plug-ins and may talk to a system service.
QGeoPositionInfoSource* Geolocation::source() {
  // The flag, not the pointer, records that a lookup was tried, so a machine without a source
  // (null) is not searched again on every call.
  if (!sourceLooked_) {
    sourceLooked_ = true;
    // The source has no Qt parent; the unique_ptr owns it and deletes it with the channel.
    source_.reset(QGeoPositionInfoSource::createDefaultSource(nullptr));
  }
  return source_.get();
}

void Geolocation::call(const QString& method, const QVariantMap&, Reply reply) {
  if (method == QLatin1String("serviceEnabled")) {
    reply(source() != nullptr, {});
  } else if (method == QLatin1String("checkPermission") || method == QLatin1String("requestPermission")) {
    // Nothing is ever prompted: both methods give the same answer, which depends only on whether a
    // source exists.
    reply(source() ? QStringLiteral("granted") : QStringLiteral("denied"), {});
  } else if (method == QLatin1String("currentPosition")) {
    QGeoPositionInfoSource* src = source();
    if (!src) {
      reply({}, QStringLiteral("geolocation: no position source"));
      return;
    }
    // One answer per call, from whichever comes first; both connections go with it.
    auto connections = std::make_shared<std::array<QMetaObject::Connection, 2>>();
    auto answered = std::make_shared<bool>(false);
    // Both handlers share this. The first to run sets the flag, disconnects both connections and
    // replies; a later signal, or the other handler, returns early.
    const auto finish = [connections, answered, reply](const QVariant& result, const QString& error) {
      if (*answered) return;
      *answered = true;
      for (const QMetaObject::Connection& c : *connections) QObject::disconnect(c);
      reply(result, error);
    };
    (*connections)[0] = QObject::connect(src, &QGeoPositionInfoSource::positionUpdated, src,
                                         [finish](const QGeoPositionInfo& info) {
                                           // Invalid updates are ignored, so the call keeps
                                           // waiting for a later update or the error.
                                           if (!info.isValid()) return;
                                           QVariantMap position;
                                           position.insert(QStringLiteral("lat"), info.coordinate().latitude());
                                           position.insert(QStringLiteral("lng"), info.coordinate().longitude());
                                           finish(position, {});
                                         });
    (*connections)[1] = QObject::connect(src, &QGeoPositionInfoSource::errorOccurred, src,
                                         [finish](QGeoPositionInfoSource::Error error) {
                                           // The error enum is reported only as its integer value.
                                           finish({}, QStringLiteral("geolocation: no position (error %1)")
                                                          .arg(static_cast<int>(error)));
                                         });
    // Calls that overlap share one source. Each call's own handlers receive the same update, so
    // each call still gets its own reply.
    src->requestUpdate(kPositionTimeoutMs);
  } else {
    reply({}, QStringLiteral("geolocation: unknown method ") + method);
  }
}

}  // namespace host
