/*
 * Covers PharmacyItem from both ends: fromJson's defaults, numeric coercions and type checks, the
 * price and unit arithmetic built on packSize, and the toJson shape written for the offline cache
 * and how it reads back. ItemsRepository is driven against a RecordingServer to pin down the
 * method, path, query and body of each catalogue call, and how a refused request reaches the
 * caller as ApiException.
 */
#include "api/ApiClient.h"
#include "api/FormatException.h"
#include "api/TokenStorage.h"
#include "Await.h"
#include "FakeSecureStorage.h"
#include "models/PharmacyItem.h"
#include "RecordingServer.h"
#include "repositories/ItemsRepository.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace {

QJsonObject obj(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

}  // namespace

// With only id and name, the item equals a default-constructed one carrying those two fields: no
// unit or price, in stock, pack size 1.
TEST(PharmacyItem, OnlyIdAndNameReadWithDefaults) {
  const PharmacyItem i = PharmacyItem::fromJson(obj(R"({"id": 4, "name": "بنادول"})"));
  PharmacyItem expected;
  expected.id = 4;
  expected.name = QStringLiteral("بنادول");
  EXPECT_EQ(i, expected);
  EXPECT_FALSE(i.unit);
  EXPECT_FALSE(i.price);
  EXPECT_TRUE(i.inStock);
  EXPECT_EQ(i.packSize, 1);
  EXPECT_FALSE(i.soldByPack());
}

TEST(PharmacyItem, ReadingRules) {
  struct Case {
    const char* json;
    std::optional<double> price;
    qint64 stock, packSize, minQty;
  };
  // Traces: price as the text 12.50 reads 12.5 and unparsable text reads absent; stock 12.9 and
  // min_qty 4.7 truncate to 12 and 4; pack_size 0 and stock -2 are kept as given; pack_size 10.9
  // becomes 10.
  const Case cases[] = {
      {R"({"id":1,"price":"12.50"})", 12.5, 0, 1, 0},
      {R"({"id":1,"price":"abc"})", std::nullopt, 0, 1, 0},
      {R"({"id":1,"price":null,"stock":12.9})", std::nullopt, 12, 1, 0},
      {R"({"id":1,"pack_size":0,"min_qty":4.7})", std::nullopt, 0, 0, 4},
      {R"({"id":1,"price":3,"stock":-2,"pack_size":10.9})", 3.0, -2, 10, 0},
  };
  for (const Case& c : cases) {
    // Tags any failure with the JSON of the case that produced it.
    SCOPED_TRACE(c.json);
    const PharmacyItem i = PharmacyItem::fromJson(obj(c.json));
    EXPECT_EQ(i.price, c.price);
    EXPECT_EQ(i.stock, c.stock);
    EXPECT_EQ(i.packSize, c.packSize);
    EXPECT_EQ(i.minQty, c.minQty);
  }
  // A pack size of 0, like 1, does not count as sold by pack.
  EXPECT_FALSE(PharmacyItem::fromJson(obj(R"({"id":1,"pack_size":0})")).soldByPack());
}

TEST(PharmacyItem, MalformedRepliesFailTheRead) {
  // Each literal puts a wrong JSON type in one field, or leaves out id; any of them throws rather
  // than falling back to a default.
  for (const char* json : {R"({"id":"12","name":"x"})", R"({"name":"x"})", R"({"id":1,"name":5})",
                           R"({"id":1,"in_stock":"yes"})", R"({"id":1,"controlled":1})", R"({"id":1,"barcode":622})",
                           R"({"id":1,"note":false})"}) {
    SCOPED_TRACE(json);
    EXPECT_THROW(PharmacyItem::fromJson(obj(json)), FormatException);
  }
}

TEST(PharmacyItem, DerivedPrices) {
  PharmacyItem i;
  i.packSize = 3;
  i.price = 4.5;
  // Traces: unitPrice is the price itself, 4.5, and wholePackPrice multiplies it by packSize, 3 ×
  // 4.5 = 13.5; with no price it becomes 0.
  EXPECT_DOUBLE_EQ(i.unitPrice(), 4.5);
  EXPECT_DOUBLE_EQ(i.wholePackPrice(), 13.5);
  i.price.reset();
  EXPECT_DOUBLE_EQ(i.wholePackPrice(), 0);
  // An explicit packPrice wins over the computed product.
  i.packPrice = 40;
  EXPECT_DOUBLE_EQ(i.wholePackPrice(), 40);
  // With packSize 3 the item is sold by pack.
  EXPECT_TRUE(i.soldByPack());
}

TEST(PharmacyItem, Units) {
  PharmacyItem strips;
  strips.packSize = 10;
  strips.unit = QStringLiteral("شريط");
  strips.packUnit = QStringLiteral("علبة");
  PharmacyItem unnamed;
  unnamed.packSize = 6;
  PharmacyItem single;
  single.unit = QStringLiteral("شريط");
  // Traces with pack size 10: 25 splits into 2 packs and 5 units, 20 into exactly 2 packs with no
  // unit part, while 7, 0 and -3 stay in units; pack size 6 with no unit names uses default names,
  // so 7 gives 1 pack and 1 unit; pack size 1 gives the bare count.
  const struct {
    const PharmacyItem& item;
    qint64 n;
    QString text;
  } cases[] = {
      {strips, 25, QStringLiteral("2 علبة + 5 شريط")},
      {strips, 20, QStringLiteral("2 علبة")},
      {strips, 7, QStringLiteral("7 شريط")},
      {strips, 0, QStringLiteral("0 شريط")},
      {strips, -3, QStringLiteral("-3 شريط")},
      {unnamed, 7, QStringLiteral("1 علبة + 1 وحدة")},
      {single, 9, QStringLiteral("9")},
  };
  for (const auto& c : cases) EXPECT_EQ(c.item.units(c.n), c.text) << c.n;
}

TEST(PharmacyItem, WrittenForTheCacheAndReadBack) {
  const PharmacyItem full = PharmacyItem::fromJson(obj(
      R"({"id":9,"name":"أوجمنتين","unit":"قرص","price":"7.25","in_stock":false,"note":"ن","barcode":"622100",)"
      R"("min_qty":5,"controlled":true,"stock":40,"active_ingredient":"amoxicillin","pack_size":14,"pack_unit":"علبة"})"));
  const QJsonObject written = full.toJson();
  // QJsonObject keys come out sorted, so this is the exact key set written: in_stock, note,
  // min_qty and active_ingredient are left out, and the absent pack price is written as null.
  EXPECT_EQ(written.keys(), (QStringList{"barcode", "controlled", "id", "name", "pack_price", "pack_size", "pack_unit",
                                         "price", "stock", "unit"}));
  EXPECT_TRUE(written.value(QStringLiteral("pack_price")).isNull());
  // toJson(n) writes n as the stock instead of the item's own value.
  EXPECT_EQ(full.toJson(12).value(QStringLiteral("stock")).toInteger(), 12);

  // Reading back gives the defaults of the omitted fields: in stock, minQty 0, no active
  // ingredient.
  PharmacyItem expected = full;
  expected.inStock = true;
  expected.minQty = 0;
  expected.activeIngredient.reset();
  EXPECT_EQ(PharmacyItem::fromJson(written), expected);
}

TEST(ItemsRepository, CallsOfTheCatalogue) {
  FakeSecureStorage storage;
  RecordingServer server([](const RecordedRequest&, int) {
    // Every request gets the same two-item page, listed with the higher id first.
    return RecordingServer::Reply{200, obj(R"({"data":[{"id":2,"name":"ب"},{"id":1,"name":"أ"}]})")};
  });
  // The repository is bound to facility 7, which appears in every path below.
  ItemsRepository repository(std::make_shared<ApiClient>(std::make_shared<TokenStorage>(), server.apiUrl()), 7);

  const QList<PharmacyItem> all = await(repository.list());
  ASSERT_EQ(all.size(), 2);
  EXPECT_EQ(all[0].id, 2);  // the server's order
  await(repository.list(QStringLiteral("بنا")));
  QJsonObject fields;
  fields.insert(QStringLiteral("barcode"), QStringLiteral("622"));
  await(repository.update(5, fields));
  await(repository.remove(5));

  // The four calls arrive in the order made: plain list, list with search text, update, remove.
  const std::vector<RecordedRequest> r = server.requests();
  ASSERT_EQ(r.size(), 4u);
  const std::map<QString, QString> perPage{{QStringLiteral("per_page"), QStringLiteral("1000")}};
  EXPECT_EQ(r[0].method + r[0].path, QStringLiteral("GET/api/provider/7/items"));
  // A plain list sends per_page=1000 and nothing else; a search adds its text as q.
  EXPECT_EQ(r[0].query, perPage);
  EXPECT_EQ(r[1].query.at(QStringLiteral("q")), QStringLiteral("بنا"));
  EXPECT_EQ(r[2].method + r[2].path, QStringLiteral("PATCH/api/provider/7/items/5"));
  // The update fields go out as the PATCH body unchanged.
  EXPECT_EQ(r[2].body, fields);
  EXPECT_EQ(r[3].method + r[3].path, QStringLiteral("DELETE/api/provider/7/items/5"));
}

TEST(ItemsRepository, RefusalArrivesAsApiException) {
  FakeSecureStorage storage;
  RecordingServer server([](const RecordedRequest&, int) {
    // Every request is refused with 403 and a message field in the body.
    return RecordingServer::Reply{403, obj(R"({"message":"غير مسموح"})")};
  });
  ItemsRepository repository(std::make_shared<ApiClient>(std::make_shared<TokenStorage>(), server.apiUrl()), 7);
  try {
    await(repository.list());
    FAIL() << "no failure";
  } catch (const ApiException& e) {
    EXPECT_EQ(e.statusCode(), 403);
    EXPECT_EQ(e.message(), QStringLiteral("غير مسموح"));
  }
}
