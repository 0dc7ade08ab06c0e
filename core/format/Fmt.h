#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QVariant>

// Every amount, count and date the program shows goes through here, so one screen never
// writes 1500 where another writes ١٬٥٠٠.
class Fmt {
 public:
  // "١٬٥٠٠ ج.م", "١٢٫٥٠ ج.م": whole amounts without decimals.
  static QString money(double x);
  // A number or a decimal in text; anything else (absent, null, unparsable) is "—".
  static QString moneyOr(const QJsonValue& value);
  static QString moneyOr(const QVariant& value);
  // An integer count without grouping, rounded half away from zero.
  static QString n(double x);
  // At least two digits: "٠٥".
  static QString two(qint64 x);

  // "5 مارس، 3:07 م" in local time, Western digits.
  static QString dateTime(const QDateTime& t);
  // "الخميس 5 مارس" in local time, Western digits.
  static QString day(const QDateTime& t);
  // "مارس ٢٠٢٦" in local time.
  static QString month(const QDateTime& t);

  static QString orderStatus(const QString& status, const QString& fulfilment, bool diagnostic, bool radiology);
  static QString fulfilment(const QString& value, bool radiology);
};
