/*
 * Answers the alert channel: "play" sounds the system beep and replies with no value and no error,
 * and any other method replies with an error naming it.
 */
#include "plugins/AlertSound.h"

#include <QApplication>

namespace host {

void AlertSound::call(const QString& method, const QVariantMap&, Reply reply) {
  if (method != QLatin1String("play")) {
    reply({}, QStringLiteral("unknown method ") + method);
    return;
  }
  QApplication::beep();
  reply({}, {});
}

}  // namespace host
