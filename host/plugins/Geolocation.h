#pragma once

#include "platform/PlatformChannel.h"

#include <memory>

class QGeoPositionInfoSource;

namespace host {

// The geolocation channel over QtPositioning's default source. Qt 6.4 has no permission
// API, so on the desktop a machine with a source counts as granted.
//   serviceEnabled                      → bool: whether the machine has a position source
//   checkPermission, requestPermission  → "granted", or "denied" without a source
//   currentPosition                     → {lat, lng}, or an error after at most 15 s
class Geolocation final : public zelu::PlatformChannel {
 public:
  Geolocation();
  ~Geolocation() override;

  void call(const QString& method, const QVariantMap& args, Reply reply) override;

 private:
  QGeoPositionInfoSource* source();

  std::unique_ptr<QGeoPositionInfoSource> source_;
  bool sourceLooked_ = false;
};

}  // namespace host
