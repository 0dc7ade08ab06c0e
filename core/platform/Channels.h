#pragma once

#include "platform/PlatformChannel.h"

#include <qcoro/qcorotask.h>

#include <QString>
#include <QVariant>

#include <stdexcept>

namespace platform {

// A platform service failed or is missing.
class PlatformException : public std::runtime_error {
 public:
  explicit PlatformException(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Channels the host (or a test) registered, by name; not owned.
void registerChannel(const QString& name, zelu::PlatformChannel* channel);
void unregisterChannel(const QString& name);
zelu::PlatformChannel* channel(const QString& name);

// Calls a method of a registered channel; throws PlatformException when the channel is
// missing or answers an error.
QCoro::Task<QVariant> invoke(QString channel, QString method, QVariantMap args = {});

}  // namespace platform
