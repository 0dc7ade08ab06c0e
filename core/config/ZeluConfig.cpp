/*
 * Returns the build-time addresses as strings, deriving the attachment address from the API base.
 */
#include "config/ZeluConfig.h"

QString ZeluConfig::apiBaseUrl() { return QStringLiteral(ZELU_API_BASE_URL); }

QString ZeluConfig::attachmentUrl(qint64 id) {
  return apiBaseUrl() + QStringLiteral("/attachments/") + QString::number(id);
}

QString ZeluConfig::realtimeUrl() { return QStringLiteral(ZELU_REALTIME_URL); }
