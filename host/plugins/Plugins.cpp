#include "plugins/Plugins.h"

#include "plugins/AlertSound.h"
#include "plugins/KeychainSecureStorage.h"

namespace host {

void Plugins::registerAll(ZeluRegisterChannelFn registerChannel) {
  const auto add = [&](const char* name, std::unique_ptr<zelu::PlatformChannel> channel) {
    registerChannel(name, channel.get());
    channels_.push_back(std::move(channel));
  };
  add(zelu::kSecureStorageChannel, std::make_unique<KeychainSecureStorage>());
  add(zelu::kAlertChannel, std::make_unique<AlertSound>());
}

}  // namespace host
