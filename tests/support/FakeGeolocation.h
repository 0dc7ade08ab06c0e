#pragma once

#include "platform/PlatformChannel.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// A geolocation channel registered under the real name for the test's lifetime. Answers
// from its fields, later on the event loop as the host does; `failWith` makes
// currentPosition answer that error. `calls` records the methods in order.
class FakeGeolocation : public zelu::PlatformChannel {
 public:
  FakeGeolocation();
  ~FakeGeolocation() override;

  void call(const QString& method, const QVariantMap& args, Reply reply) override;

  bool serviceEnabled = true;
  QString permission = QStringLiteral("granted");
  QString afterRequest = QStringLiteral("granted");  // what requestPermission answers
  double lat = 30.0444;
  double lng = 31.2357;
  QString failWith;
  QStringList calls;
};
