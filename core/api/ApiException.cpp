/*
 * Turns a failed request into an ApiException: with no status it carries only the no-connection
 * text; otherwise a JSON object body can supply the message and, from "errors", the first message
 * of each field, and the first field's message replaces the summary. A 401 always ends with the
 * session-expired text, whatever the body said.
 */
#include "api/ApiException.h"

#include "api/JsonRules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

const QString ApiException::kNoConnection = QStringLiteral("تعذّر الاتصال بالخادم. تأكد من الإنترنت وحاول مجددًا.");
const QString ApiException::kGeneric = QStringLiteral("حدثت مشكلة. حاول مرة أخرى.");
const QString ApiException::kSessionExpired = QStringLiteral("انتهت الجلسة. سجّل الدخول مجددًا.");

// what_ is filled from message_, which is declared earlier and so already set, and keeps what()
// valid for as long as the exception lives.
ApiException::ApiException(QString message, std::optional<int> statusCode, QMap<QString, QString> fieldErrors)
    : message_(std::move(message)),
      statusCode_(statusCode),
      fieldErrors_(std::move(fieldErrors)),
      what_(message_.toUtf8()) {}

ApiException ApiException::fromHttpFailure(std::optional<int> status, const QByteArray& body) {
  if (!status) return ApiException(kNoConnection);

  QString message = kGeneric;
  QMap<QString, QString> fieldErrors;
  QJsonParseError parseError;
  const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
  if (parseError.error == QJsonParseError::NoError && doc.isObject()) {
    const QJsonObject o = doc.object();
    const QJsonValue m = o.value(QStringLiteral("message"));
    if (m.isString() && !m.toString().isEmpty()) message = m.toString();
    const QJsonValue errors = o.value(QStringLiteral("errors"));
    if (errors.isObject()) {
      const QJsonObject e = errors.toObject();
      for (auto it = e.begin(); it != e.end(); ++it) {
        const QJsonValue list = it.value();
        // A field whose value is not a list, or is an empty list, is left out.
        if (list.isArray() && !list.toArray().isEmpty()) {
          fieldErrors.insert(it.key(), json::textForm(list.toArray().first()));
        }
      }
    }
    // The first field's message says more than a summary such as "The given data was invalid".
    if (!fieldErrors.isEmpty()) message = fieldErrors.first();
  }
  if (*status == 401) message = kSessionExpired;
  return ApiException(std::move(message), status, std::move(fieldErrors));
}
