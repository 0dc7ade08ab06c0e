#pragma once

#include <QString>

// The three addresses the client needs; settings of the build (ZELU_API_BASE_URL,
// ZELU_REALTIME_URL), read-only at run time.
struct ZeluConfig {
  static QString apiBaseUrl();
  static QString attachmentUrl(qint64 id);  // "{apiBaseUrl}/attachments/{id}"
  static QString realtimeUrl();
};
