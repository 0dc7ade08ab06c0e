/*
 * Small form checks that answer an Arabic message or nothing, plus the digit normalisation they
 * share.
 */
#include "validators/Validators.h"

#include <QRegularExpression>

QString asciiDigits(const QString& text) {
  QString out = text;
  for (QChar& c : out)
    if (c.unicode() >= 0x0660 && c.unicode() <= 0x0669) c = QChar(u'0' + (c.unicode() - 0x0660));
  return out;
}

std::optional<QString> requiredField(const QString& text, const QString& message) {
  if (text.trimmed().isEmpty()) return message;
  return std::nullopt;
}

std::optional<QString> phoneField(const QString& text) {
  static const QRegularExpression nonDigits(QStringLiteral("[^0-9]"));
  // After non-digits are stripped: an optional 20, an optional 0, then 1, one of 0, 1, 2 or 5, and
  // eight more digits. Example: "+20 10 1234 5678" becomes "201012345678" and matches.
  static const QRegularExpression mobile(QStringLiteral("^(20)?0?1[0125][0-9]{8}$"));
  const QString digits = asciiDigits(text).remove(nonDigits);
  if (!mobile.match(digits).hasMatch()) return QStringLiteral("اكتب رقم موبايل مصري صحيح");
  return std::nullopt;
}

std::optional<QString> emailField(const QString& text) {
  // Checks shape only: one @, no whitespace, and a dot after the @ with at least one character on
  // each side of it.
  static const QRegularExpression email(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
  const QString t = text.trimmed();
  if (t.isEmpty()) return QStringLiteral("اكتب البريد الإلكتروني");
  if (!email.match(t).hasMatch()) return QStringLiteral("البريد الإلكتروني غير صحيح");
  return std::nullopt;
}
