/*
 * Creates one of each native channel. Each channel is registered with the library's
 * registerChannel under its channel name, as a raw pointer. The owning pointer is kept in
 * channels_, so every registered pointer stays valid while this object lives.
 */
#include "plugins/Plugins.h"

#include "plugins/AlertSound.h"
#include "plugins/FilePlugins.h"
#include "plugins/Geolocation.h"
#include "plugins/KeychainSecureStorage.h"

namespace host {

void Plugins::registerAll(ZeluRegisterChannelFn registerChannel) {
  const auto add = [&](const char* name, std::unique_ptr<zelu::PlatformChannel> channel) {
    // The raw pointer is taken before ownership moves into the vector. Moving the unique_ptr does
    // not move the channel, so the registered address stays valid.
    registerChannel(name, channel.get());
    channels_.push_back(std::move(channel));
  };
  add(zelu::kSecureStorageChannel, std::make_unique<KeychainSecureStorage>());
  add(zelu::kAlertChannel, std::make_unique<AlertSound>());
  add(zelu::kGeolocationChannel, std::make_unique<Geolocation>());
  add(zelu::kImagePickerChannel, std::make_unique<ImagePicker>());
  add(zelu::kUrlLauncherChannel, std::make_unique<UrlLauncher>());
}

}  // namespace host
