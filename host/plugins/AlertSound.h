#pragma once

#include "platform/PlatformChannel.h"

namespace host {

// The system's alert sound.
class AlertSound : public zelu::PlatformChannel {
 public:
  void call(const QString& method, const QVariantMap& args, Reply reply) override;
};

}  // namespace host
