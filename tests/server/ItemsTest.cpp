/*
 * Drives the provider items endpoints over HTTP, signed in as existing accounts of one pharmacy.
 * It covers search by name, ingredient and barcode prefix with paging, which roles may read or
 * change items, and the Arabic refusal message per field. It also covers partial edits, deletes
 * that hide the item, converting stock to packs, and finding in-stock substitutes with the same
 * ingredient. Each test looks up the facility id by its Arabic name and builds every path from
 * /provider/<id>/items.
 */
#include "ServerFixture.h"

#include <QSet>

using ItemsTest = ServerTest;
ZELU_BOTH_BACKENDS(ItemsTest);

namespace {

const QString kShifa = QStringLiteral("صيدلية الشفاء");

// Reads the data object of a reply; a missing key yields an empty QJsonObject, so a failed request
// shows up as absent fields.
QJsonObject data(const JsonReply& r) { return r.body[QStringLiteral("data")].toObject(); }

// Collects the name of each element of the data array into a set, so the search checks ignore
// result order.
QSet<QString> names(const JsonReply& r) {
  QSet<QString> out;
  for (const QJsonValue& v : r.body[QStringLiteral("data")].toArray()) out.insert(v[QStringLiteral("name")].toString());
  return out;
}

// Returns the first message the server lists under errors for that field.
QString firstError(const JsonReply& r, const QString& field) {
  return r.body[QStringLiteral("errors")][field].toArray().first().toString();
}

}  // namespace

TEST_P(ItemsTest, SearchMatchesNameBarcodeAndIngredientInAnyCase) {
  auto owner = signIn(QStringLiteral("owner@example.com"));
  const QString base = QStringLiteral("/provider/%1/items").arg(facilityId(*owner, "صيدلية الشفاء"));
  const QJsonObject items[] = {
      {{"name", "إكسيلوفين 10 مجم أقراص"}, {"name_en", "Xelofen"}, {"active_ingredient", "Xelofenac"},
       {"barcode", "6229999000017"}},
      {{"name", "زيلونا شراب"}, {"active_ingredient", "XELOFENAC"}, {"barcode", "6229999000024"}},
      {{"name", "قطن طبي"}, {"barcode", "1236229999000"}},
  };
  // The first two items share the ingredient in different letter case and have barcodes starting
  // with 6229999; the third's barcode holds 6229999 only in the middle.
  for (const QJsonObject& o : items) ASSERT_EQ(owner->post(base, o).status, 201);

  struct Case {
    const char* q;
    QSet<QString> expected;
  };
  const QString a = QStringLiteral("إكسيلوفين 10 مجم أقراص"), b = QStringLiteral("زيلونا شراب"), c = QStringLiteral("قطن طبي");
  const Case cases[] = {
      {"xelofen", {a, b}},             // English name and, in another case, the ingredient
      {"XELOFENAC", {a, b}},
      {"اكسيلوفين", {a}},               // hamza folded
      {"زيلونا", {b}},
      {"6229999000017", {a}},           // a scanned code
      {"6229999", {a, b}},              // a code typed from its start
      {"9999000017", {}},               // not from the middle
      {"قطن", {c}},
  };
  for (const Case& k : cases) {
    // per_page=1000 puts every match on one page, so the whole set can be compared.
    const JsonReply r = owner->get(base + QStringLiteral("?per_page=1000&q=") + QString::fromUtf8(k.q));
    ASSERT_EQ(r.status, 200) << k.q;
    EXPECT_EQ(names(r), k.expected) << k.q;
  }

  // Pages: two matches one per page, the scanned code first when it is exact.
  const JsonReply p2 = owner->get(base + QStringLiteral("?q=6229999&per_page=1&page=2"));
  // 6229999 matches two items, so per_page=1 makes two pages and page 2 holds exactly one.
  EXPECT_EQ(p2.body[QStringLiteral("data")].toArray().size(), 1);
  EXPECT_EQ(p2.body[QStringLiteral("meta")][QStringLiteral("current_page")].toInt(), 2);
  EXPECT_EQ(p2.body[QStringLiteral("meta")][QStringLiteral("last_page")].toInt(), 2);
}

TEST_P(ItemsTest, MembersReadAndOnlyOwnerManagerPharmacistEdit) {
  auto owner = signIn(QStringLiteral("owner@example.com"));
  const QString base = QStringLiteral("/provider/%1/items").arg(facilityId(*owner, "صيدلية الشفاء"));
  struct Case {
    const char* email;
    int list, create;
  };
  // Each role has its expected list status and create status: cashier and courier may read but not
  // create, and the patient may do neither.
  const Case cases[] = {
      {"owner@example.com", 200, 201},      {"manager@example.com", 200, 201}, {"pharmacist@example.com", 200, 201},
      {"cashier@example.com", 200, 403},    {"courier@example.com", 200, 403}, {"patient@example.com", 403, 403},
  };
  int n = 0;
  for (const Case& c : cases) {
    auto client = signIn(QString::fromUtf8(c.email));
    EXPECT_EQ(client->get(base).status, c.list) << c.email;
    // ++n gives each attempt a distinct name; the owner's item below reuses the same n.
    const JsonReply created = client->post(base, {{"name", QStringLiteral("صنف تجربة %1").arg(++n)}});
    EXPECT_EQ(created.status, c.create) << c.email << created.raw.toStdString();
    // A refused role still gets an item made by the owner, so its edit, delete and batch attempts
    // hit an existing id and must answer 403, not 404.
    if (c.create == 403) {
      const QString id = QString::number(data(owner->post(base, {{"name", QStringLiteral("صنف المالك %1").arg(n)}}))["id"].toInteger());
      EXPECT_EQ(client->patch(base + "/" + id, {{"price", 5}}).status, 403) << c.email;
      EXPECT_EQ(client->del(base + "/" + id).status, 403) << c.email;
      EXPECT_EQ(client->post(base + "/" + id + "/batches", {{"qty", 5}}).status, 403) << c.email;
    }
  }
}

TEST_P(ItemsTest, RefusalsNameTheFieldInArabic) {
  auto pharmacist = signIn(QStringLiteral("pharmacist@example.com"));
  const QString base = QStringLiteral("/provider/%1/items").arg(facilityId(*pharmacist, "صيدلية الشفاء"));
  // This barcode is taken here so the last case can clash with it.
  ASSERT_EQ(pharmacist->post(base, {{"name", "بانادول تجربة"}, {"barcode", "6229999000031"}}).status, 201);
  struct Case {
    QJsonObject body;
    const char* field;
    const char* message;
  };
  // Each body breaks one field, and the reply must be 422 with that field's first message matching
  // exactly. A one-letter name fails the two-letter minimum, and a missing name gets a shorter
  // message. The barcode in Arabic-Indic digits is the same number as the one taken above, so
  // digits are folded before the duplicate check, and the message names the item that holds it.
  const Case cases[] = {
      {{{"name", "x"}}, "name", "اكتب اسم الدواء (حرفان على الأقل)"},
      {{{"price", 5}}, "name", "اكتب اسم الدواء"},
      {{{"name", "دواء"}, {"price", "abc"}}, "price", "اكتب سعرًا صحيحًا بالجنيه"},
      {{{"name", "دواء"}, {"pack_price", -1}}, "pack_price", "اكتب سعرًا صحيحًا بالجنيه"},
      {{{"name", "دواء"}, {"pack_size", 0}}, "pack_size", "اكتب عدد الوحدات في العلبة رقمًا صحيحًا (1 أو أكثر)"},
      {{{"name", "دواء"}, {"min_qty", -2}}, "min_qty", "اكتب حد الطلب رقمًا صحيحًا (صفر أو أكثر)"},
      {{{"name", "دواء"}, {"controlled", "yes"}}, "controlled", "قيمة غير صالحة"},
      {{{"name", "دواء"}, {"barcode", "٦٢٢٩٩٩٩٠٠٠٠٣١"}}, "barcode", "الباركود مسجَّل على صنف آخر: بانادول تجربة"},
  };
  for (const Case& c : cases) {
    const JsonReply r = pharmacist->post(base, c.body);
    EXPECT_EQ(r.status, 422) << c.field;
    EXPECT_EQ(firstError(r, QString::fromLatin1(c.field)).toStdString(), c.message) << c.field;
  }
  const JsonReply item = pharmacist->post(base, {{"name", "دواء سليم"}});
  const QString path = base + "/" + QString::number(data(item)["id"].toInteger());
  // Both fields are wrong in one request and both are reported: qty 0 is refused, and a
  // day/month/year date gets a message showing the year-month-day form.
  const JsonReply badBatch = pharmacist->post(path + "/batches", {{"qty", 0}, {"expires_on", "30/6/2027"}});
  EXPECT_EQ(badBatch.status, 422);
  EXPECT_EQ(str(QJsonValue(firstError(badBatch, "qty"))), "اكتب كمية صحيحة أكبر من صفر");
  EXPECT_EQ(str(QJsonValue(firstError(badBatch, "expires_on"))), "اكتب تاريخ الانتهاء بالشكل 2027-06-30");
}

TEST_P(ItemsTest, EditChangesOnlySentKeysAndDeleteHidesTheItem) {
  auto manager = signIn(QStringLiteral("manager@example.com"));
  const QString base = QStringLiteral("/provider/%1/items").arg(facilityId(*manager, "صيدلية الشفاء"));
  // price is sent as text and min_qty as 3.7. The reply gives price 12.5 and min_qty 3, so the
  // fraction is dropped, and a new item starts with stock 0.
  const JsonReply created = manager->post(base, {{"name", "فيتامين تجربة"}, {"unit", "علبة"}, {"price", "12.50"},
                                                 {"barcode", "6229999000048"}, {"min_qty", 3.7}, {"controlled", true}});
  ASSERT_EQ(created.status, 201) << created.raw.toStdString();
  const QJsonObject item = data(created);
  EXPECT_EQ(item["price"].toDouble(), 12.5);
  EXPECT_EQ(item["min_qty"].toInt(), 3);
  EXPECT_EQ(item["stock"].toInt(), 0);
  EXPECT_TRUE(item["controlled"].toBool());
  const QString path = base + "/" + QString::number(item["id"].toInteger());

  // Only price and barcode are sent, and a JSON null clears the barcode; unit and controlled must
  // keep their earlier values.
  const QJsonObject patched = data(manager->patch(path, {{"price", 14}, {"barcode", QJsonValue()}}));
  EXPECT_EQ(patched["price"].toDouble(), 14.0);
  EXPECT_TRUE(patched["barcode"].isNull());
  EXPECT_EQ(str(patched["unit"]), "علبة");
  EXPECT_TRUE(patched["controlled"].toBool());

  // After delete, the item answers 404 to both read and edit, and search no longer finds it.
  EXPECT_EQ(manager->del(path).status, 200);
  EXPECT_EQ(manager->get(path).status, 404);
  EXPECT_EQ(manager->patch(path, {{"price", 1}}).status, 404);
  EXPECT_TRUE(names(manager->get(base + "?q=فيتامين تجربة")).isEmpty());
}

TEST_P(ItemsTest, PackConversionTurnsBoxesIntoUnits) {
  auto owner = signIn(QStringLiteral("owner@example.com"));
  const QString base = QStringLiteral("/provider/%1/items").arg(facilityId(*owner, "صيدلية الشفاء"));
  const QString path = base + "/" +
                       QString::number(data(owner->post(base, {{"name", "كونكور تجربة"}, {"price", 90}, {"min_qty", 2}}))["id"].toInteger());
  // Before conversion there are three units in stock and min_qty is 2.
  ASSERT_EQ(owner->post(path + "/batches", {{"qty", 3}, {"batch_no", "B1"}, {"expires_on", "2030-01-31"}}).status, 201);

  const JsonReply r = owner->post(path + "/pack", {{"pack_size", 3}, {"unit", "شريط"}, {"pack_unit", "علبة"}, {"pack_price", 90}});
  ASSERT_EQ(r.status, 200) << r.raw.toStdString();
  const QJsonObject packed = data(r);
  // With pack_size 3, stock becomes 3 × 3 = 9 and min_qty becomes 2 × 3 = 6.
  EXPECT_EQ(packed["stock"].toInt(), 9);
  EXPECT_EQ(packed["min_qty"].toInt(), 6);
  EXPECT_EQ(packed["pack_size"].toInt(), 3);
  EXPECT_EQ(packed["price"].toDouble(), 30.0);  // pack price ÷ pack size when none is sent
  EXPECT_EQ(packed["pack_price"].toDouble(), 90.0);
  EXPECT_EQ(str(packed["unit"]), "شريط");

  // Already by the pack: a new pack size leaves the units alone.
  const QJsonObject again = data(owner->post(path + "/pack", {{"pack_size", 2}, {"unit", "شريط"}, {"pack_unit", "علبة"},
                                                             {"pack_price", 62}, {"price", 31.5}}));
  // Stock stays 9 rather than becoming 9 × 2, and the sent price 31.5 wins over 62 ÷ 2 = 31.
  EXPECT_EQ(again["stock"].toInt(), 9);
  EXPECT_EQ(again["price"].toDouble(), 31.5);
  // A pack of one unit is refused.
  EXPECT_EQ(owner->post(path + "/pack", {{"pack_size", 1}, {"pack_price", 5}}).status, 422);
}

TEST_P(ItemsTest, SubstitutesShareTheIngredientAndCanBeSold) {
  auto owner = signIn(QStringLiteral("owner@example.com"));
  const QString base = QStringLiteral("/provider/%1/items").arg(facilityId(*owner, "صيدلية الشفاء"));
  // Creates an item with the given ingredient and, only when qty > 0, one batch with that expiry;
  // returns the new id as text.
  auto add = [&](const char* name, const char* ingredient, int qty, const char* expires) {
    const QString id = QString::number(
        data(owner->post(base, {{"name", QString::fromUtf8(name)}, {"active_ingredient", QString::fromUtf8(ingredient)}}))["id"].toInteger());
    if (qty > 0) owner->post(base + "/" + id + "/batches", {{"qty", qty}, {"expires_on", QString::fromUtf8(expires)}});
    return id;
  };
  // The wanted item has no stock. Of the four others, only one shares the ingredient and has stock
  // in a batch not yet expired. The rest differ in ingredient, have no stock, or have only a batch
  // dated 2020. The ingredient matches despite letter case.
  const QString wanted = add("أصل نفد", "Zelomycin", 0, "");
  add("بديل متاح", "zelomycin", 5, "2031-01-31");
  add("بديل نافد", "Zelomycin", 0, "");
  add("بديل منتهي", "Zelomycin", 4, "2020-01-31");
  add("مادة أخرى", "Other", 5, "2031-01-31");
  const JsonReply r = owner->get(base + "/" + wanted + "/substitutes");
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(names(r), QSet<QString>{QStringLiteral("بديل متاح")});
}
