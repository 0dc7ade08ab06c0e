#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

// Rules and messages shared by the forms that accounts and facilities fill in.
namespace rules {

inline const QString kRequired = QStringLiteral("هذا الحقل مطلوب");
inline const QString kBadMobile = QStringLiteral("اكتب رقم موبايل مصري صحيح");
inline const QString kBadPhone = QStringLiteral("اكتب رقم هاتف صحيح");
inline const QString kBadEmail = QStringLiteral("البريد الإلكتروني غير صحيح");
inline const QString kShortPassword = QStringLiteral("كلمة المرور يجب ألا تقل عن 8 أحرف");
inline const QString kPasswordMismatch = QStringLiteral("كلمة المرور غير متطابقة");

// Latin digits only: Arabic-Indic and Eastern Arabic-Indic digits become Latin ones and
// everything else (spaces, dashes, a leading +) is dropped.
QString digits(const QString& text);

// An Egyptian mobile number in the form digits() gives: 01xxxxxxxxx, 1xxxxxxxxx or with 20 before it.
bool isEgyptianMobile(const QString& digits);

// A landline or mobile: at least eight digits.
bool isPhone(const QString& digits);

// Money as the client sends it (a number or a numeric text, in pounds) in piastres; absent
// when it is not a number, negative, or beyond a billion pounds.
std::optional<qint64> piastres(const QJsonValue& value);

}  // namespace rules
