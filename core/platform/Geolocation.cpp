/*
 * Sends each geolocation request as an argument-less method on the geolocation channel and
 * converts the answer. Permission texts map to the enum, and a position must be a map with numeric
 * lat and lng. Any unexpected answer becomes a PlatformException, as do the channel failures
 * passed on from invoke.
 */
#include "platform/Geolocation.h"

#include "platform/Channels.h"

namespace {

QString channelName() { return QString::fromLatin1(zelu::kGeolocationChannel); }

// Matching is exact and case-sensitive, so an answer such as "Granted" or an empty answer throws.
Geolocation::Permission permission(const QVariant& answer) {
  const QString text = answer.toString();
  if (text == QLatin1String("granted")) return Geolocation::Permission::Granted;
  if (text == QLatin1String("denied")) return Geolocation::Permission::Denied;
  if (text == QLatin1String("deniedForever")) return Geolocation::Permission::DeniedForever;
  throw platform::PlatformException(QStringLiteral("geolocation: unknown permission ") + text);
}

// The empty argument map gets its own statement: GCC 12 mishandles braced temporaries
// (a defaulted `{}` included) inside co_await.
QCoro::Task<QVariant> ask(QString method) {
  const QVariantMap noArgs;
  co_return co_await platform::invoke(channelName(), std::move(method), noArgs);
}

}  // namespace

QCoro::Task<bool> Geolocation::serviceEnabled() const {
  const QVariant v = co_await ask(QStringLiteral("serviceEnabled"));
  co_return v.toBool();
}

QCoro::Task<Geolocation::Permission> Geolocation::checkPermission() const {
  const QVariant v = co_await ask(QStringLiteral("checkPermission"));
  co_return permission(v);
}

QCoro::Task<Geolocation::Permission> Geolocation::requestPermission() const {
  const QVariant v = co_await ask(QStringLiteral("requestPermission"));
  co_return permission(v);
}

QCoro::Task<std::pair<double, double>> Geolocation::currentPosition() const {
  const QVariantMap v = (co_await ask(QStringLiteral("currentPosition"))).toMap();
  bool latOk = false;
  bool lngOk = false;
  const double lat = v.value(QStringLiteral("lat")).toDouble(&latOk);
  const double lng = v.value(QStringLiteral("lng")).toDouble(&lngOk);
  if (!latOk || !lngOk) throw platform::PlatformException(QStringLiteral("geolocation: no position in the answer"));
  co_return std::make_pair(lat, lng);
}
