/*
 * Tests the JSON readers in the json namespace, which turn loosely typed values into text, whole
 * numbers, decimals, local date-times and string lists. Null, undefined and values of the wrong
 * kind give empty text, an empty list or nullopt, never a default number. textForm also gives the
 * trace text for the other tests.
 */
#include "api/JsonRules.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QTimeZone>

#include <optional>
#include <vector>

namespace {

const QJsonValue kNull(QJsonValue::Null);
const QJsonValue kUndefined(QJsonValue::Undefined);

// Whole doubles print without ".0" and a qint64 comes back digit for digit. Null and undefined
// give a null QString.
TEST(JsonRules, TextForm) {
  const std::vector<std::pair<QJsonValue, QString>> cases = {
      {QJsonValue(QStringLiteral("باراسيتامول")), QStringLiteral("باراسيتامول")},
      {QJsonValue(QString()), QString()},
      {QJsonValue(7), QStringLiteral("7")},
      {QJsonValue(7.0), QStringLiteral("7")},
      {QJsonValue(-12.0), QStringLiteral("-12")},
      {QJsonValue(2.5), QStringLiteral("2.5")},
      {QJsonValue(0.1), QStringLiteral("0.1")},
      {QJsonValue(qint64(9007199254740993)), QStringLiteral("9007199254740993")},
      {QJsonValue(true), QStringLiteral("true")},
      {QJsonValue(false), QStringLiteral("false")},
      {kNull, QString()},
      {kUndefined, QString()},
  };
  for (const auto& [value, expected] : cases) {
    SCOPED_TRACE(expected.toStdString());
    EXPECT_EQ(json::textForm(value), expected);
  }
}

// Whole numbers, whole doubles such as 7.0 and digit strings are read. The text "7.0", fractions,
// bools and empty text are rejected.
TEST(JsonRules, Integer) {
  const std::vector<std::pair<QJsonValue, std::optional<qint64>>> cases = {
      {QJsonValue(7), 7},
      {QJsonValue(QStringLiteral("7")), 7},
      {QJsonValue(7.0), 7},
      {QJsonValue(QStringLiteral("-3")), -3},
      {QJsonValue(0), 0},
      {QJsonValue(qint64(9007199254740993)), qint64(9007199254740993)},
      {QJsonValue(QStringLiteral("7.0")), std::nullopt},
      {QJsonValue(2.5), std::nullopt},
      {QJsonValue(QStringLiteral("abc")), std::nullopt},
      {QJsonValue(QStringLiteral("")), std::nullopt},
      {QJsonValue(true), std::nullopt},
      {kNull, std::nullopt},
      {kUndefined, std::nullopt},
  };
  for (const auto& [value, expected] : cases) {
    SCOPED_TRACE(json::textForm(value).toStdString());
    EXPECT_EQ(json::integer(value), expected);
  }
}

// Only a dot is read as the decimal point, and text such as "nan" is rejected rather than read as
// a number.
TEST(JsonRules, Decimal) {
  const std::vector<std::pair<QJsonValue, std::optional<double>>> cases = {
      {QJsonValue(2.5), 2.5},
      {QJsonValue(QStringLiteral("2.5")), 2.5},
      {QJsonValue(QStringLiteral("7.0")), 7.0},
      {QJsonValue(3), 3.0},
      {QJsonValue(QStringLiteral("-0.75")), -0.75},
      {QJsonValue(QStringLiteral("12,5")), std::nullopt},
      {QJsonValue(QStringLiteral("abc")), std::nullopt},
      {QJsonValue(QStringLiteral("nan")), std::nullopt},
      {QJsonValue(QStringLiteral("")), std::nullopt},
      {QJsonValue(false), std::nullopt},
      {kNull, std::nullopt},
  };
  for (const auto& [value, expected] : cases) {
    SCOPED_TRACE(json::textForm(value).toStdString());
    EXPECT_EQ(json::decimal(value), expected);
  }
}

// Trace: 13:00+03:00 and 08:00-02:00 are both 10:00 UTC. Numbers and text that is not ISO give
// nullopt.
TEST(JsonRules, DateTimeReadsIsoAndGivesLocalTime) {
  const QDateTime tenUtc(QDate(2024, 5, 1), QTime(10, 0), QTimeZone::utc());
  const std::vector<std::pair<QJsonValue, std::optional<QDateTime>>> cases = {
      {QJsonValue(QStringLiteral("2024-05-01T10:00:00Z")), tenUtc},
      {QJsonValue(QStringLiteral("2024-05-01T10:00:00.250Z")), tenUtc.addMSecs(250)},
      {QJsonValue(QStringLiteral("2024-05-01T13:00:00+03:00")), tenUtc},
      {QJsonValue(QStringLiteral("2024-05-01T08:00:00.000-02:00")), tenUtc},
      {QJsonValue(QStringLiteral("")), std::nullopt},
      {QJsonValue(QStringLiteral("yesterday")), std::nullopt},
      {QJsonValue(20240501), std::nullopt},
      {kNull, std::nullopt},
  };
  for (const auto& [value, expected] : cases) {
    SCOPED_TRACE(json::textForm(value).toStdString());
    const std::optional<QDateTime> got = json::dateTime(value);
    ASSERT_EQ(got.has_value(), expected.has_value());
    if (!got) continue;
    // QDateTime equality compares instants, so a local result equals a UTC expectation; the next
    // check shows it was converted to local time.
    EXPECT_EQ(*got, *expected);  // the same instant
    EXPECT_EQ(got->timeSpec(), Qt::LocalTime);
  }
}

// Each array element goes through textForm, so null becomes an empty string. A value that is not
// an array gives an empty list, and "a,b" is not split.
TEST(JsonRules, StringList) {
  const QJsonArray mixed{1, QStringLiteral("أ"), true, QJsonValue(), 2.5};
  EXPECT_EQ(json::stringList(mixed), (QStringList{QStringLiteral("1"), QStringLiteral("أ"), QStringLiteral("true"),
                                                  QString(), QStringLiteral("2.5")}));
  EXPECT_TRUE(json::stringList(QJsonArray()).isEmpty());
  EXPECT_TRUE(json::stringList(QJsonValue(QStringLiteral("a,b"))).isEmpty());
  EXPECT_TRUE(json::stringList(kNull).isEmpty());
}

}  // namespace
