#pragma once

#include "platform/PlatformChannel.h"

#include <memory>
#include <vector>

namespace host {

// The native services the host offers the application library, one channel each. Owns the
// channels; keep it alive until the library no longer runs.
class Plugins {
 public:
  void registerAll(ZeluRegisterChannelFn registerChannel);

 private:
  std::vector<std::unique_ptr<zelu::PlatformChannel>> channels_;
};

}  // namespace host
