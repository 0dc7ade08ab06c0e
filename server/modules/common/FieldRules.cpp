/*
 * Validates and normalizes form input from the client. digits() turns typed text into Latin
 * digits, and isEgyptianMobile() and isPhone() check that result. piastres() turns a pounds value
 * into whole piastres.
 */
#include "FieldRules.h"

#include <cmath>

#include <QRegularExpression>

namespace rules {

QString digits(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') out += c;
    else if (u >= 0x0660 && u <= 0x0669) out += QChar(u'0' + (u - 0x0660));
    else if (u >= 0x06F0 && u <= 0x06F9) out += QChar(u'0' + (u - 0x06F0));
  }
  return out;
}

bool isEgyptianMobile(const QString& digits) {
  // The pattern is an optional 20, an optional 0, then 1, then one of 0, 1, 2 or 5, then eight
  // digits, so both 01012345678 and 201012345678 match.
  static const QRegularExpression rx(QStringLiteral("^(20)?0?1[0125][0-9]{8}$"));
  return rx.match(digits).hasMatch();
}

bool isPhone(const QString& digits) { return digits.size() >= 8 && digits.size() <= 15; }

std::optional<qint64> piastres(const QJsonValue& value) {
  double d = 0;
  if (value.isDouble()) {
    d = value.toDouble();
  } else if (value.isString()) {
    bool ok = false;
    d = value.toString().trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
  } else {
    return std::nullopt;
  }
  if (!std::isfinite(d) || d < 0 || d > 1e9) return std::nullopt;
  // Rounds rather than truncates, because 19.99 * 100 can land just below 1999 in binary floating
  // point, and llround still gives 1999.
  return std::llround(d * 100.0);
}

}  // namespace rules
