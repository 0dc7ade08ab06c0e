#include "platform/AlertSound.h"

#include "platform/Channels.h"

namespace {

QCoro::Task<> play() {
  try {
    co_await platform::invoke(QString::fromLatin1(zelu::kAlertChannel), QStringLiteral("play"));
  } catch (...) {
    // A missing sound never stops the notice that goes with it.
  }
}

}  // namespace

void playAlertSound() { play(); }
