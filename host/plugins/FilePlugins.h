#pragma once

#include "platform/PlatformChannel.h"

namespace host {

// A multiple-image file dialog, opened without blocking; cancelling answers no paths.
class ImagePicker : public zelu::PlatformChannel {
 public:
  void call(const QString& method, const QVariantMap& args, Reply reply) override;
};

// Opens addresses in the system's default application.
class UrlLauncher : public zelu::PlatformChannel {
 public:
  void call(const QString& method, const QVariantMap& args, Reply reply) override;
};

}  // namespace host
