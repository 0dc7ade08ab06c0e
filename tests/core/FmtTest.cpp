/*
 * Checks display formatting for Arabic in Egypt: amounts in Egyptian pounds with Arabic-Indic
 * digits, rounded counts, two-digit padding, dates and months, and the labels for order status and
 * fulfilment. The expected strings depend on the system's locale data, so the first test pins down
 * the separators and zero digit the others assume. Most dates are built in local time. One test
 * switches TZ to show that UTC input is converted to local time before it is shown.
 */
#include "format/Fmt.h"

#include <gtest/gtest.h>

#include <QJsonValue>
#include <QLocale>
#include <QTimeZone>

#include <ctime>

namespace {

// With no time zone given, QDateTime is in local time, so these values are shown without
// conversion whatever TZ is.
QDateTime local(int y, int mo, int d, int h, int mi) { return QDateTime(QDate(y, mo, d), QTime(h, mi)); }

}  // namespace

TEST(Fmt, EgyptianLocaleUsesTheExpectedSeparators) {
  const QLocale l(QLocale::Arabic, QLocale::Egypt);
  EXPECT_EQ(l.decimalPoint(), QStringLiteral("٫"));
  EXPECT_EQ(l.groupSeparator(), QStringLiteral("٬"));
  EXPECT_EQ(l.zeroDigit(), QStringLiteral("٠"));
}

TEST(Fmt, Money) {
  const struct {
    double x;
    const char16_t* expected;
  } cases[] = {
      {1500, u"١٬٥٠٠ ج.م"},         {12.5, u"١٢٫٥٠ ج.م"},       {0, u"٠ ج.م"},
      {1234567.891, u"١٬٢٣٤٬٥٦٧٫٨٩ ج.م"}, {999.999, u"١٬٠٠٠٫٠٠ ج.م"}, {0.05, u"٠٫٠٥ ج.م"},
  };
  for (const auto& c : cases) EXPECT_EQ(Fmt::money(c.x), QString::fromUtf16(c.expected)) << c.x;
  // The sign stays, whatever marks the locale puts around it.
  EXPECT_TRUE(Fmt::money(-1500).contains(u'-'));
  EXPECT_TRUE(Fmt::money(-1500).endsWith(QStringLiteral("١٬٥٠٠ ج.م")));
}

TEST(Fmt, MoneyOr) {
  const QString none = QStringLiteral("—");
  // Numbers and text with a dot as decimal point are formatted. Other text, null, undefined and
  // bool give the dash.
  EXPECT_EQ(Fmt::moneyOr(QJsonValue(1500)), QStringLiteral("١٬٥٠٠ ج.م"));
  EXPECT_EQ(Fmt::moneyOr(QJsonValue(QStringLiteral("12.5"))), QStringLiteral("١٢٫٥٠ ج.م"));
  EXPECT_EQ(Fmt::moneyOr(QJsonValue(QStringLiteral("abc"))), none);
  EXPECT_EQ(Fmt::moneyOr(QJsonValue(QJsonValue::Null)), none);
  EXPECT_EQ(Fmt::moneyOr(QJsonValue(QJsonValue::Undefined)), none);
  EXPECT_EQ(Fmt::moneyOr(QJsonValue(true)), none);

  EXPECT_EQ(Fmt::moneyOr(QVariant(250)), QStringLiteral("٢٥٠ ج.م"));
  EXPECT_EQ(Fmt::moneyOr(QVariant(qlonglong(1500))), QStringLiteral("١٬٥٠٠ ج.م"));
  EXPECT_EQ(Fmt::moneyOr(QVariant(12.5)), QStringLiteral("١٢٫٥٠ ج.م"));
  // "1500.00" parses to a whole number, so no decimals are shown.
  EXPECT_EQ(Fmt::moneyOr(QVariant(QStringLiteral("1500.00"))), QStringLiteral("١٬٥٠٠ ج.م"));
  EXPECT_EQ(Fmt::moneyOr(QVariant(QStringLiteral(""))), none);
  EXPECT_EQ(Fmt::moneyOr(QVariant(QStringLiteral("12,5"))), none);
  EXPECT_EQ(Fmt::moneyOr(QVariant()), none);
  // A QVariant holding a QJsonValue is unwrapped and read like that QJsonValue.
  EXPECT_EQ(Fmt::moneyOr(QVariant::fromValue(QJsonValue(QStringLiteral("7")))), QStringLiteral("٧ ج.م"));
}

TEST(Fmt, CountsAndTwoDigits) {
  const struct {
    double x;
    const char16_t* expected;
  } counts[] = {{3.6, u"٤"}, {2.5, u"٣"}, {-2.5, u"-٣"}, {3.4, u"٣"}, {12345, u"١٢٣٤٥"}, {0, u"٠"}};
  for (const auto& c : counts) {
    // The locale may mark a minus for the text direction; compare without such marks.
    QString got = Fmt::n(c.x);
    // Removes the three direction marks a locale may add around a minus sign.
    got.remove(QChar(0x061C)).remove(QChar(0x200F)).remove(QChar(0x200E));
    EXPECT_EQ(got, QString::fromUtf16(c.expected)) << c.x;
  }
  // Pads to at least two digits; 1234 stays four digits, not cut to two.
  EXPECT_EQ(Fmt::two(5), QStringLiteral("٠٥"));
  EXPECT_EQ(Fmt::two(0), QStringLiteral("٠٠"));
  EXPECT_EQ(Fmt::two(42), QStringLiteral("٤٢"));
  EXPECT_EQ(Fmt::two(1234), QStringLiteral("١٢٣٤"));
}

TEST(Fmt, Dates) {
  // The day and time use Western digits, and the clock is 12-hour with ص or م. Midnight 00:05
  // becomes 12:05 ص, while noon becomes 12:00 م.
  EXPECT_EQ(Fmt::dateTime(local(2026, 3, 5, 15, 7)), QStringLiteral("5 مارس، 3:07 م"));
  EXPECT_EQ(Fmt::dateTime(local(2026, 1, 31, 0, 5)), QStringLiteral("31 يناير، 12:05 ص"));
  EXPECT_EQ(Fmt::dateTime(local(2026, 12, 1, 12, 0)), QStringLiteral("1 ديسمبر، 12:00 م"));
  EXPECT_EQ(Fmt::dateTime(local(2026, 4, 9, 11, 59)), QStringLiteral("9 أبريل، 11:59 ص"));

  EXPECT_EQ(Fmt::day(local(2026, 3, 5, 10, 0)), QStringLiteral("الخميس 5 مارس"));
  const char16_t* weekdays[] = {u"الأحد", u"الاثنين", u"الثلاثاء", u"الأربعاء", u"الخميس", u"الجمعة", u"السبت"};
  // Walks a full week so that every weekday name is checked once.
  for (int i = 0; i < 7; ++i)  // 1 March 2026 is a Sunday
    EXPECT_EQ(Fmt::day(local(2026, 3, 1 + i, 9, 0)),
              QString::fromUtf16(weekdays[i]) + QStringLiteral(" %1 مارس").arg(1 + i));

  const char16_t* months[] = {u"يناير", u"فبراير", u"مارس",  u"أبريل",  u"مايو",   u"يونيو",
                              u"يوليو", u"أغسطس",  u"سبتمبر", u"أكتوبر", u"نوفمبر", u"ديسمبر"};
  // Month names come with the year in Arabic-Indic digits, unlike the day in dateTime and day.
  for (int m = 1; m <= 12; ++m)
    EXPECT_EQ(Fmt::month(local(2026, m, 15, 12, 0)), QString::fromUtf16(months[m - 1]) + QStringLiteral(" ٢٠٢٦"));
}

TEST(Fmt, DatesAreShownInLocalTime) {
  // Saves TZ, switches to Cairo and calls tzset so the C library reads it again. Results are
  // captured first and TZ is restored before any check. Trace: 22:30 UTC + 2 h is 00:30 on Friday
  // 6 March. 28 February 23:00 UTC becomes 1 March, hence March.
  const QByteArray saved = qgetenv("TZ");
  qputenv("TZ", "Africa/Cairo");  // UTC+2 in March
  tzset();
  const QDateTime utc(QDate(2026, 3, 5), QTime(22, 30), QTimeZone::utc());
  const QString shown = Fmt::dateTime(utc);
  const QString day = Fmt::day(utc);
  const QString month = Fmt::month(QDateTime(QDate(2026, 2, 28), QTime(23, 0), QTimeZone::utc()));
  if (saved.isNull()) qunsetenv("TZ");
  else qputenv("TZ", saved);
  tzset();
  EXPECT_EQ(shown, QStringLiteral("6 مارس، 12:30 ص"));
  EXPECT_EQ(day, QStringLiteral("الجمعة 6 مارس"));
  EXPECT_EQ(month, QStringLiteral("مارس ٢٠٢٦"));
}

// The label depends on status, fulfilment and both flags together. For example, dispatched gives
// five different texts here. An unknown status comes back as given.
TEST(Fmt, OrderStatus) {
  const struct {
    const char* status;
    const char* fulfilment;
    bool diagnostic;
    bool radiology;
    const char16_t* expected;
  } cases[] = {
      {"pending", "delivery", false, false, u"بانتظار رد الصيدلية"},
      {"pending", "home_visit", true, false, u"بانتظار رد المعمل"},
      {"pending", "home_visit", true, true, u"بانتظار رد المركز"},
      {"quoted", "delivery", false, false, u"تم التسعير، راجعه ووافق عليه"},
      {"accepted", "pickup", true, false, u"تم القبول"},
      {"preparing", "delivery", false, false, u"قيد التحضير"},
      {"preparing", "home_visit", true, false, u"قيد التجهيز"},
      {"dispatched", "delivery", false, false, u"مع المندوب في الطريق"},
      {"dispatched", "home_visit", true, false, u"مندوب السحب في الطريق"},
      {"dispatched", "home_visit", true, true, u"الفريق في الطريق"},
      {"dispatched", "pickup", false, false, u"جاهز للاستلام"},
      {"dispatched", "branch_visit", true, false, u"جاري العمل على العينة"},
      {"dispatched", "branch_visit", true, true, u"أُجريت الأشعة والتقرير قيد الكتابة"},
      {"completed", "delivery", false, false, u"تم التسليم"},
      {"completed", "home_visit", true, false, u"تم"},
      {"rejected", "delivery", false, false, u"مرفوض"},
      {"expired", "delivery", false, false, u"انتهت المهلة"},
      {"cancelled", "pickup", false, false, u"ملغي"},
      {"on_hold", "pickup", false, false, u"on_hold"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Fmt::orderStatus(QString::fromLatin1(c.status), QString::fromLatin1(c.fulfilment), c.diagnostic, c.radiology),
              QString::fromUtf16(c.expected))
        << c.status << " " << c.fulfilment << " " << c.diagnostic << c.radiology;
}

// The radiology flag changes only home_visit and branch_visit, and an unknown value comes back
// unchanged.
TEST(Fmt, Fulfilment) {
  const struct {
    const char* value;
    bool radiology;
    const char16_t* expected;
  } cases[] = {
      {"home_visit", true, u"أشعة في المنزل"},   {"branch_visit", true, u"زيارة المركز"},
      {"delivery", true, u"توصيل حتى المنزل"},  {"delivery", false, u"توصيل حتى المنزل"},
      {"pickup", false, u"استلام من الصيدلية"}, {"home_visit", false, u"سحب منزلي"},
      {"branch_visit", false, u"زيارة المعمل"}, {"drone", false, u"drone"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Fmt::fulfilment(QString::fromLatin1(c.value), c.radiology), QString::fromUtf16(c.expected))
        << c.value << " " << c.radiology;
}
