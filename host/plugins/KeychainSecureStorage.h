#pragma once

#include "platform/PlatformChannel.h"

namespace host {

// The secure-storage channel over QtKeychain: the Windows credential store, the Secret
// Service on Linux, the Keychain on macOS. Every call is asynchronous; nothing ever falls
// back to plain-text storage.
//   read {key}           → the stored text, or null when there is no such entry
//   write {key, value}   → null
//   delete {key}         → null, also when there was no such entry
class KeychainSecureStorage final : public zelu::PlatformChannel {
 public:
  static constexpr const char* kService = "zelu";

  void call(const QString& method, const QVariantMap& args, Reply reply) override;
};

}  // namespace host
