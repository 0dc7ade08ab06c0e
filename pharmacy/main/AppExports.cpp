// What data/app.so exports to the host; nothing else is visible.
#include "main/Main.h"
#include "platform/Channels.h"
#include "platform/PlatformChannel.h"

extern "C" {

Q_DECL_EXPORT void zelu_register_channel(const char* name, zelu::PlatformChannel* channel) {
  platform::registerChannel(QString::fromUtf8(name), channel);
}

// The arguments are accepted and ignored: the library reads nothing from the command line.
Q_DECL_EXPORT int zelu_app_main(QMainWindow* window, const QStringList*) {
  if (!window) return 1;
  runApp(window);
  return 0;
}
}
