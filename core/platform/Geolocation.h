#pragma once

#include <qcoro/qcorotask.h>

#include <utility>

// The machine's position service through the host's geolocation channel. Failures (a
// missing channel, an error answer, an answer of the wrong shape) throw
// platform::PlatformException.
class Geolocation {
 public:
  enum class Permission { Granted, Denied, DeniedForever };

  QCoro::Task<bool> serviceEnabled() const;
  QCoro::Task<Permission> checkPermission() const;
  QCoro::Task<Permission> requestPermission() const;
  // Latitude and longitude.
  QCoro::Task<std::pair<double, double>> currentPosition() const;
};
