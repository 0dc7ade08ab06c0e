/*
 * Tests the Egyptian location catalogue. It has built-in governorate, city and district lists, and
 * refresh() can replace the governorates and cities with those fetched from a base URL. Each test
 * points refresh at the stub server's canned-reply endpoint. Loaded data is held statically, so
 * resetLoaded runs both before and after each test; otherwise one test's data would leak into the
 * next.
 */
#include "locations/EgyptLocations.h"

#include "Await.h"
#include "StubHttpServer.h"

#include <gtest/gtest.h>

#include <QUrl>

#include <optional>
#include <vector>

namespace {

using Opt = std::optional<QString>;

QString s(const char* utf8) { return QString::fromUtf8(utf8); }
QStringList list(std::initializer_list<const char*> items) {
  QStringList out;
  for (const char* i : items) out.append(s(i));
  return out;
}

// A base URL under which "/regions" answers `body`: the stub's canned reply, with the
// appended path landing in a query parameter of its own.
QString cannedBase(const StubHttpServer& stub, const QByteArray& body, int status = 200) {
  // Example: status 200 and body {"data":{}} give base + "/reply?status=200&body=<encoded
  // body>&rest=". The "/regions" that refresh appends becomes the value of rest and does not
  // change the reply. Percent-encoding keeps the body's braces, quotes and Arabic text inside one
  // query value.
  return stub.baseUrl() + QStringLiteral("/reply?status=%1&body=").arg(status) +
         QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(body))) + QStringLiteral("&rest=");
}

class EgyptLocationsTest : public ::testing::Test {
 protected:
  void SetUp() override { EgyptLocations::resetLoaded(); }
  void TearDown() override { EgyptLocations::resetLoaded(); }
  StubHttpServer stub_;
};

TEST_F(EgyptLocationsTest, BuiltInCatalogue) {
  const QStringList governorates = EgyptLocations::governorates();
  // The built-in list holds 27 governorates, beginning with القاهرة and الجيزة.
  ASSERT_EQ(governorates.size(), 27);
  EXPECT_EQ(governorates.mid(0, 2), list({"القاهرة", "الجيزة"}));
  EXPECT_EQ(EgyptLocations::cities(s("القاهرة")).mid(0, 2), list({"مدينة نصر", "مصر الجديدة"}));

  struct Case {
    const char* name;
    Opt governorate;
    Opt city;
    QStringList districts;
  };
  // An unknown city or governorate falls back to two general districts, while a missing
  // governorate or city gives none.
  const std::vector<Case> cases = {
      {"known city", s("القاهرة"), s("الزمالك"), list({"الزمالك"})},
      {"city the catalogue lacks", s("القاهرة"), s("مدينة غير معروفة"), list({"وسط المدينة", "أخرى"})},
      {"governorate the catalogue lacks", s("محافظة غير معروفة"), s("الزمالك"), list({"وسط المدينة", "أخرى"})},
      {"no city", s("القاهرة"), std::nullopt, {}},
      {"no governorate", std::nullopt, s("الزمالك"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EgyptLocations::districts(c.governorate, c.city), c.districts);
  }
  EXPECT_EQ(EgyptLocations::cities(std::nullopt), QStringList());
  EXPECT_EQ(EgyptLocations::cities(s("محافظة غير معروفة")), QStringList());
}

TEST_F(EgyptLocationsTest, RefreshKeepsTheServersOrder) {
  // Written in the reverse of QJsonObject's sorted order, after a member whose text holds
  // braces and an escaped quote.
  const QByteArray body = R"({"meta":{"note":"}{\"]"},"data":{)"
                          R"("سوهاج":["أخميم","طهطا"],"أسوان":[],"القاهرة":["مدينة نصر",5],)"
                          R"("الدقهلية":"المنصورة","الجيزة":["الدقي"],"البحيرة":{"a":["b"]}}})";
  // Only members whose value is a non-empty array are kept, and a number entry becomes text ("5").
  // سوهاج coming first shows the order follows the reply text, not QJsonObject's sorted keys.
  await(EgyptLocations::refresh(cannedBase(stub_, body)));

  EXPECT_EQ(EgyptLocations::governorates(), list({"سوهاج", "القاهرة", "الجيزة"}));
  EXPECT_EQ(EgyptLocations::cities(s("سوهاج")), list({"أخميم", "طهطا"}));
  EXPECT_EQ(EgyptLocations::cities(s("القاهرة")), list({"مدينة نصر", "5"}));
  for (const char* unlisted : {"أسوان", "الدقهلية", "الإسكندرية"}) {
    SCOPED_TRACE(unlisted);
    EXPECT_EQ(EgyptLocations::cities(s(unlisted)), QStringList());
  }
  // Districts always come from the built-in catalogue.
  EXPECT_EQ(EgyptLocations::districts(s("القاهرة"), s("الزمالك")), list({"الزمالك"}));
}

TEST_F(EgyptLocationsTest, UnusableRepliesChangeNothing) {
  const QByteArray loaded = R"({"data":{"الجيزة":["الدقي"],"القاهرة":["المعادي"]}})";
  await(EgyptLocations::refresh(cannedBase(stub_, loaded)));
  ASSERT_EQ(EgyptLocations::governorates(), list({"الجيزة", "القاهرة"}));

  // gone is destroyed at the end of the block, so down is the URL of a server that no longer
  // exists.
  QString down;
  {
    StubHttpServer gone;
    down = gone.baseUrl();
  }
  struct Case {
    const char* name;
    QString base;
  };
  // Each reply lacks usable data. In the 500 case the body is valid, so the status alone must
  // cause the rejection.
  const std::vector<Case> cases = {
      {"data is a list", cannedBase(stub_, R"({"data":["القاهرة"]})")},
      {"only empty lists", cannedBase(stub_, R"({"data":{"سوهاج":[],"أسوان":[]}})")},
      {"not JSON", cannedBase(stub_, "<html></html>")},
      {"server error", cannedBase(stub_, R"({"data":{"سوهاج":["طهطا"]}})", 500)},
      {"server down", down},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // After each failed refresh, the data from the earlier good load must still be in place.
    await(EgyptLocations::refresh(c.base));
    EXPECT_EQ(EgyptLocations::governorates(), list({"الجيزة", "القاهرة"}));
    EXPECT_EQ(EgyptLocations::cities(s("القاهرة")), list({"المعادي"}));
  }
}

}  // namespace
