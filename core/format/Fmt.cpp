/*
 * Formats amounts, counts, dates and order wording in Arabic for display. Money and counts go
 * through two cached Egyptian Arabic locales, one with digit grouping and one without, so their
 * digits and separators come from QLocale. Day, hour and minute use fixed month and weekday tables
 * with Western digits from QString::arg. moneyOr accepts a JSON number, a decimal text, or a
 * QVariant holding either, and falls back to a dash. The status and fulfilment texts map fixed
 * server codes to phrases and pass unknown codes through unchanged.
 */
#include "format/Fmt.h"

#include <QLocale>

#include <array>
#include <cmath>
#include <optional>

namespace {

// Shown in place of an amount that is absent or cannot be read.
const QString kNone = QStringLiteral("—");

// Egyptian Arabic numbers: Arabic-Indic digits, "٫" and "٬".
const QLocale& egyptian() {
  static const QLocale l(QLocale::Arabic, QLocale::Egypt);
  return l;
}

// Same locale as egyptian() but without grouping, for counts and years, so 2026 stays four digits
// with no separator.
const QLocale& egyptianUngrouped() {
  static const QLocale l = [] {
    QLocale x(QLocale::Arabic, QLocale::Egypt);
    x.setNumberOptions(QLocale::OmitGroupSeparator);
    return x;
  }();
  return l;
}

// Fixed here rather than taken from QLocale: the forms with Western digits have no locale.
const std::array<QString, 12> kMonths = {
    QStringLiteral("يناير"), QStringLiteral("فبراير"), QStringLiteral("مارس"), QStringLiteral("أبريل"),
    QStringLiteral("مايو"),  QStringLiteral("يونيو"),  QStringLiteral("يوليو"), QStringLiteral("أغسطس"),
    QStringLiteral("سبتمبر"), QStringLiteral("أكتوبر"), QStringLiteral("نوفمبر"), QStringLiteral("ديسمبر")};
// Qt counts weekdays from Monday (1) to Sunday (7).
const std::array<QString, 7> kWeekdays = {
    QStringLiteral("الاثنين"), QStringLiteral("الثلاثاء"), QStringLiteral("الأربعاء"), QStringLiteral("الخميس"),
    QStringLiteral("الجمعة"),  QStringLiteral("السبت"),    QStringLiteral("الأحد")};

// The trimmed text as a double; a text that parses to an infinite or NaN value is treated as
// unreadable, just like one that does not parse.
std::optional<double> parseDecimal(const QString& text) {
  bool ok = false;
  const double x = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(x)) return std::nullopt;
  return x;
}

// Only the built-in numeric types count; a QVariant holding text, a bool or anything else goes to
// the text-parsing path in moneyOr instead.
bool isNumber(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
      return true;
    default:
      return false;
  }
}

}  // namespace

QString Fmt::money(double x) {
  // Exact equality with the rounded value decides: 1500.0 shows no decimals, while 1500.004 shows
  // two and prints as "١٬٥٠٠٫٠٠".
  const int decimals = x == std::round(x) ? 0 : 2;
  return egyptian().toString(x, 'f', decimals) + QStringLiteral(" ج.م");
}

QString Fmt::moneyOr(const QJsonValue& value) {
  // JSON numbers are used directly; a text such as " 12.5 " is trimmed and parsed; booleans,
  // arrays, objects and null give the dash.
  if (value.isDouble()) return money(value.toDouble());
  if (value.isString()) {
    if (const auto x = parseDecimal(value.toString())) return money(*x);
  }
  return kNone;
}

QString Fmt::moneyOr(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return kNone;
  // A QVariant wrapping a QJsonValue is unwrapped so it follows the JSON rules above rather than
  // QVariant's own conversions.
  if (value.typeId() == QMetaType::QJsonValue) return moneyOr(value.toJsonValue());
  if (isNumber(value)) return money(value.toDouble());
  // Anything else is read through its text form, so a QString "12.5" becomes an amount and a
  // bool's "true" gives the dash.
  if (const auto x = parseDecimal(value.toString())) return money(*x);
  return kNone;
}

// Worked values: 2.5 gives 3, -2.5 gives -3, and 1234.5 gives "١٢٣٥" with no group separator.
QString Fmt::n(double x) {
  // std::llround rounds halves away from zero; QLocale's rounding of halves is not ours to rely on.
  return egyptianUngrouped().toString(static_cast<qlonglong>(std::llround(x)));
}

QString Fmt::two(qint64 x) {
  // The magnitude is formatted unsigned so the sign can be placed after padding: -5 gives "٥",
  // padded to "٠٥", then prefixed with the locale's negative sign.
  const QString digits = egyptianUngrouped().toString(static_cast<qulonglong>(x < 0 ? -x : x));
  const QString padded = digits.size() < 2 ? egyptian().zeroDigit() + digits : digits;
  return x < 0 ? egyptian().negativeSign() + padded : padded;
}

QString Fmt::dateTime(const QDateTime& t) {
  const QDateTime l = t.toLocalTime();
  const int h = l.time().hour();
  // Twelve-hour clock: hour 0 shows as 12 ص, 12 as 12 م and 13 as 1 م.
  const int h12 = h % 12 == 0 ? 12 : h % 12;
  // Day and hour are ints passed to arg, so they get Western digits; minutes are zero-padded to
  // two places, so 15:07 gives "3:07 م".
  return QStringLiteral("%1 %2، %3:%4 %5")
      .arg(l.date().day())
      .arg(kMonths.at(l.date().month() - 1))
      .arg(h12)
      .arg(l.time().minute(), 2, 10, QLatin1Char('0'))
      .arg(h < 12 ? QStringLiteral("ص") : QStringLiteral("م"));
}

QString Fmt::day(const QDateTime& t) {
  const QDate d = t.toLocalTime().date();
  // dayOfWeek is 1 for Monday, so subtracting one indexes kWeekdays directly, as it does kMonths
  // for month.
  return QStringLiteral("%1 %2 %3").arg(kWeekdays.at(d.dayOfWeek() - 1)).arg(d.day()).arg(kMonths.at(d.month() - 1));
}

QString Fmt::month(const QDateTime& t) {
  const QDate d = t.toLocalTime().date();
  // Unlike dateTime and day, the year here uses Egyptian digits without grouping.
  return kMonths.at(d.month() - 1) + QLatin1Char(' ') + egyptianUngrouped().toString(d.year());
}

// In pending, radiology is checked before diagnostic; in dispatched, a fulfilment other than
// delivery, home_visit or pickup gets the on-site wording. Unknown statuses come back unchanged.
QString Fmt::orderStatus(const QString& status, const QString& fulfilment, bool diagnostic, bool radiology) {
  if (status == u"pending") {
    if (radiology) return QStringLiteral("بانتظار رد المركز");
    return diagnostic ? QStringLiteral("بانتظار رد المعمل") : QStringLiteral("بانتظار رد الصيدلية");
  }
  if (status == u"quoted") return QStringLiteral("تم التسعير، راجعه ووافق عليه");
  if (status == u"accepted") return QStringLiteral("تم القبول");
  if (status == u"preparing") return diagnostic ? QStringLiteral("قيد التجهيز") : QStringLiteral("قيد التحضير");
  if (status == u"dispatched") {
    if (fulfilment == u"delivery") return QStringLiteral("مع المندوب في الطريق");
    if (fulfilment == u"home_visit")
      return radiology ? QStringLiteral("الفريق في الطريق") : QStringLiteral("مندوب السحب في الطريق");
    if (fulfilment == u"pickup") return QStringLiteral("جاهز للاستلام");
    return radiology ? QStringLiteral("أُجريت الأشعة والتقرير قيد الكتابة") : QStringLiteral("جاري العمل على العينة");
  }
  if (status == u"completed") return diagnostic ? QStringLiteral("تم") : QStringLiteral("تم التسليم");
  if (status == u"rejected") return QStringLiteral("مرفوض");
  if (status == u"expired") return QStringLiteral("انتهت المهلة");
  if (status == u"cancelled") return QStringLiteral("ملغي");
  return status;
}

QString Fmt::fulfilment(const QString& value, bool radiology) {
  // Radiology overrides only home_visit and branch_visit; its delivery and pickup fall through to
  // the general wording.
  if (radiology) {
    if (value == u"home_visit") return QStringLiteral("أشعة في المنزل");
    if (value == u"branch_visit") return QStringLiteral("زيارة المركز");
  }
  if (value == u"delivery") return QStringLiteral("توصيل حتى المنزل");
  if (value == u"pickup") return QStringLiteral("استلام من الصيدلية");
  if (value == u"home_visit") return QStringLiteral("سحب منزلي");
  if (value == u"branch_visit") return QStringLiteral("زيارة المعمل");
  return value;
}
