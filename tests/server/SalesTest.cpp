/*
 * Drives the pharmacy sales endpoint over HTTP on each database backend, signed in as the seeded
 * owner unless a test signs in others. The anonymous-namespace helpers build JSON sale bodies.
 * Shop pairs the owner's client with the pharmacy's base path to create items with batches and
 * read stock back. The tests cover which batches a sale draws from, refusals that leave stock
 * untouched, who may sell, resending a sale by its client_ref, and concurrent posts. Every
 * expected count and sale code rests on the fresh server that the fixture's SetUp builds for each
 * test.
 */
#include "ServerFixture.h"

#include <atomic>
#include <thread>
#include <vector>

using SalesTest = ServerTest;
ZELU_BOTH_BACKENDS(SalesTest);

namespace {

QJsonObject data(const JsonReply& r) { return r.body[QStringLiteral("data")].toObject(); }

// The id travels as a JSON integer, and `pack` is added only when true, so a plain line carries no
// pack key at all.
QJsonObject line(const QString& itemId, int qty, double price, bool pack = false) {
  QJsonObject o{{"item_id", itemId.toLongLong()}, {"qty", qty}, {"unit_price", price}};
  if (pack) o.insert("pack", true);
  return o;
}

// client_ref is the key a resent sale is matched on, so tests that expect separate bookings give
// each body its own ref.
QJsonObject sale(const QString& ref, const QJsonArray& lines, const QString& method = QStringLiteral("cash")) {
  return {{"client_ref", ref}, {"payment_method", method}, {"items", lines}};
}

// A pharmacy with the owner signed in, and a way to add items with batches to it.
struct Shop {
  std::unique_ptr<HttpJson> owner;
  QString base;  // /provider/{id}

  // Creates the item, then one batch per pair. batch_no is "L" plus the quantity, so a batch of 5
  // is L5, and quantities must differ within an item for the names to tell batches apart. A null
  // date posts a batch with no expires_on.
  QString item(const QJsonObject& fields, const QList<QPair<int, const char*>>& batches = {}) const {
    const JsonReply r = owner->post(base + "/items", fields);
    EXPECT_EQ(r.status, 201) << r.raw.toStdString();
    const QString id = QString::number(data(r)["id"].toInteger());
    for (const auto& [qty, expires] : batches) {
      QJsonObject b{{"qty", qty}, {"batch_no", QStringLiteral("L%1").arg(qty)}};
      if (expires) b.insert("expires_on", QString::fromUtf8(expires));
      EXPECT_EQ(owner->post(base + "/items/" + id + "/batches", b).status, 201);
    }
    return id;
  }
  // Reads the item's stock field, which the first test shows still counts expired units.
  qint64 stock(const QString& id) const { return data(owner->get(base + "/items/" + id))["stock"].toInteger(); }
};

}  // namespace


TEST_P(SalesTest, StockLeavesTheBatchesThatExpireFirstAndNeverExpiredOnes) {
  Shop shop{signIn(QStringLiteral("owner@example.com")), {}};
  shop.base = "/provider/" + facilityId(*shop.owner, "صيدلية الشفاء");
  // pack_size 2 makes one pack 2 units. Among sellable batches, L3 (2030-06-30) expires first and
  // L5 (2031-01-31) next. L10 expired in 2020, and L2 has no date.
  const QString id = shop.item({{"name", "أوجمنتين تجربة"}, {"unit", "شريط"}, {"price", 50}, {"pack_size", 2},
                                {"pack_unit", "علبة"}, {"pack_price", 100}},
                               {{5, "2031-01-31"}, {3, "2030-06-30"}, {10, "2020-01-31"}, {2, nullptr}});
  // One pack and two units: 4 units, all 3 of the earliest batch and 1 of the next.
  const JsonReply r = shop.owner->post(shop.base + "/sales", sale("fefo-1", {line(id, 1, 100, true), line(id, 2, 50)}));
  ASSERT_EQ(r.status, 201) << r.raw.toStdString();
  // One pack at 100 plus two units at 50 makes 200.
  EXPECT_EQ(data(r)["total"].toDouble(), 200.0);

  QMap<QString, qint64> left;
  for (const QJsonValue& b : data(shop.owner->get(shop.base + "/items/" + id))["batches"].toArray())
    left.insert(b["batch_no"].toString(), b["qty"].toInteger());
  // L3 is absent, so the expectation holds only if a batch sold down to nothing drops out of the
  // item's batch list. L5 fell from 5 to 4.
  const QMap<QString, qint64> expected{{"L5", 4}, {"L10", 10}, {"L2", 2}};
  EXPECT_EQ(left, expected);

  // 6 sellable units remain (4 + 2 undated); the expired 10 are not for sale.
  const JsonReply over = shop.owner->post(shop.base + "/sales", sale("fefo-2", {line(id, 7, 50)}));
  EXPECT_EQ(over.status, 422);
  // The refusal counts in packs: 6 sellable units over pack_size 2 is 3 packs, and the 10 expired
  // units are 5 packs.
  EXPECT_EQ(str(over.body["message"]),
            "الرصيد المتاح من «أوجمنتين تجربة» 3 علبة فقط. ويوجد 5 علبة منتهي الصلاحية لا يُباع.");
  EXPECT_EQ(shop.owner->post(shop.base + "/sales", sale("fefo-3", {line(id, 6, 50)})).status, 201);
  // Six more units empty L5's 4 and the undated L2's 2, leaving only the expired 10, which stock
  // still counts.
  EXPECT_EQ(shop.stock(id), 10);
}

TEST_P(SalesTest, RefusalsNameTheItemAndBookNothing) {
  Shop shop{signIn(QStringLiteral("owner@example.com")), {}};
  shop.base = "/provider/" + facilityId(*shop.owner, "صيدلية الشفاء");
  const QString plain = shop.item({{"name", "بروفين تجربة"}, {"price", 20}}, {{3, "2031-01-31"}});
  const QString controlled = shop.item({{"name", "ترامال تجربة"}, {"price", 40}, {"controlled", true}}, {{5, "2031-01-31"}});
  QJsonObject withCode = sale("c-ok", {line(controlled, 1, 40)});
  withCode.insert("prescription_code", "RX-5521");
  withCode.insert("patient_name", "محمود علي");
  // onlyCode mixes a plain line with a controlled one, so its refusal also shows that the valid
  // plain line is not booked on its own.
  QJsonObject onlyCode = sale("c-half", {line(plain, 1, 20), line(controlled, 1, 40)});
  onlyCode.insert("prescription_code", "RX-5521");

  struct Case {
    const char* what;
    QJsonObject body;
    int status;
    const char* message;
  };
  // The refusals come before the one success, so the final stock checks can pin any change on that
  // success. In "over stock" each line asks 2 of 3, but together they ask 4, so the check sums
  // lines of the same item.
  const Case cases[] = {
      {"over stock", sale("o-1", {line(plain, 2, 20), line(plain, 2, 20)}), 422, "الرصيد المتاح من «بروفين تجربة» 3 فقط."},
      {"controlled bare", sale("c-bare", {line(controlled, 1, 40)}), 422, "«ترامال تجربة» صنف مراقب: اكتب رمز الوصفة واسم المريض."},
      {"controlled, no patient", onlyCode, 422, "«ترامال تجربة» صنف مراقب: اكتب رمز الوصفة واسم المريض."},
      {"pack of a loose item", sale("p-1", {line(plain, 1, 20, true)}), 422, "«بروفين تجربة» لا يُباع بالعلبة."},
      {"credit without customer", sale("cr-1", {line(plain, 1, 20)}, "credit"), 422, "اختر عميل الآجل."},
      {"controlled with both", withCode, 201, nullptr},
  };
  for (const Case& c : cases) {
    const JsonReply r = shop.owner->post(shop.base + "/sales", c.body);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.raw.toStdString();
    if (c.message) {
      EXPECT_EQ(str(r.body["message"]), c.message) << c.what;
    }
  }
  // No refusal booked anything: plain keeps 3, and controlled lost only the 1 unit of the accepted
  // sale.
  EXPECT_EQ(shop.stock(plain), 3);
  EXPECT_EQ(shop.stock(controlled), 4);
}

TEST_P(SalesTest, SellingIsForOwnerManagerPharmacistAndCashier) {
  Shop shop{signIn(QStringLiteral("owner@example.com")), {}};
  shop.base = "/provider/" + facilityId(*shop.owner, "صيدلية الشفاء");
  const QString id = shop.item({{"name", "كونجستال تجربة"}, {"price", 4}}, {{20, "2031-01-31"}});
  struct Case {
    const char* email;
    int status;
  };
  // Only these four roles get 201. A former member is refused like the courier and the patient.
  const Case cases[] = {{"owner@example.com", 201},  {"manager@example.com", 201}, {"pharmacist@example.com", 201},
                        {"cashier@example.com", 201}, {"courier@example.com", 403}, {"former@example.com", 403},
                        {"patient@example.com", 403}};
  QStringList codes;
  for (const Case& c : cases) {
    auto client = signIn(QString::fromUtf8(c.email));
    // Each client sends its own client_ref, so no post is taken as a resend of another.
    const JsonReply r = client->post(shop.base + "/sales", sale(QStringLiteral("role-") + c.email, {line(id, 1, 4)}));
    EXPECT_EQ(r.status, c.status) << c.email << ": " << r.raw.toStdString();
    if (r.status == 201) codes << data(r)["code"].toString();
  }
  // Readable numbers, one after another within the pharmacy.
  EXPECT_EQ(codes, (QStringList{"1", "2", "3", "4"}));
  // 20 units, less one for each of the four accepted sales.
  EXPECT_EQ(shop.stock(id), 16);
}

TEST_P(SalesTest, ASaleSentAgainAnswersItsFirstBooking) {
  Shop shop{signIn(QStringLiteral("owner@example.com")), {}};
  shop.base = "/provider/" + facilityId(*shop.owner, "صيدلية الشفاء");
  const QString id = shop.item({{"name", "أنتينال تجربة"}, {"price", 20}}, {{10, "2031-01-31"}});
  QJsonObject body = sale("1734000000000000-42", {line(id, 3, 20)});
  body.insert("discount", 5);
  body.insert("offline", true);
  const JsonReply first = shop.owner->post(shop.base + "/sales", body);
  ASSERT_EQ(first.status, 201) << first.raw.toStdString();
  // 3 units at 20 is 60, less the discount of 5, which gives 55.
  EXPECT_EQ(data(first)["total"].toDouble(), 55.0);

  // The reply was lost; the queue sends it again, even with a changed body.
  body.insert("items", QJsonArray{line(id, 9, 20)});
  const JsonReply again = shop.owner->post(shop.base + "/sales", body);
  // A resend answers 200 instead of 201, with the first booking's code and total. Stock of 10 − 3
  // = 7 shows that the 9 units in the changed body were never drawn.
  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(data(again)["code"], data(first)["code"]);
  EXPECT_EQ(data(again)["total"].toDouble(), 55.0);
  EXPECT_EQ(shop.stock(id), 7);
}

TEST_P(SalesTest, ConcurrentCopiesBookOnceAndConcurrentSalesNeverOversell) {
  Shop shop{signIn(QStringLiteral("owner@example.com")), {}};
  shop.base = "/provider/" + facilityId(*shop.owner, "صيدلية الشفاء");
  const QString id = shop.item({{"name", "فلاجيل تجربة"}, {"price", 10}}, {{100, "2031-01-31"}});
  const QString scarce = shop.item({{"name", "ليريكا تجربة"}, {"price", 10}}, {{4, "2031-01-31"}});
  // One cashier token, obtained once, is shared by all racing clients, so no sign-in happens
  // during a race.
  const QString token = [&] {
    HttpJson c(server->port());
    return c.login(QStringLiteral("cashier@example.com"), QString::fromLatin1(TestServer::kPassword)).body["token"].toString();
  }();

  // Each thread builds its own client, then spins on the shared counter until all threads have
  // arrived, so the posts leave as close together as possible. replies is sized up front so each
  // thread writes only its own slot, and join makes the slots readable afterwards.
  auto race = [&](int threads, const std::function<QJsonObject(int)>& bodyOf) {
    std::vector<JsonReply> replies(static_cast<size_t>(threads));
    std::atomic<int> ready{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
      pool.emplace_back([&, t] {
        HttpJson client(server->port());
        client.setToken(token);
        ready.fetch_add(1);
        while (ready.load() < threads) std::this_thread::yield();
        replies[static_cast<size_t>(t)] = client.post(shop.base + "/sales", bodyOf(t));
      });
    }
    for (auto& th : pool) th.join();
    return replies;
  };

  for (int round = 0; round < 5; ++round) {
    const QString ref = QStringLiteral("dup-%1").arg(round);
    const auto replies = race(2, [&](int) { return sale(ref, {line(id, 2, 10)}); });
    // Both copies of the same ref must get a 2xx status, and both must carry the same code.
    ASSERT_TRUE(replies[0].status / 100 == 2 && replies[1].status / 100 == 2)
        << replies[0].raw.toStdString() << " / " << replies[1].raw.toStdString();
    EXPECT_EQ(data(replies[0])["code"], data(replies[1])["code"]);
  }
  // Five rounds of 2 units each, booked once per round: 100 − 10 = 90.
  EXPECT_EQ(shop.stock(id), 90);

  // Six sales with distinct refs, one unit each, race for 4 units.
  const auto replies = race(6, [&](int t) { return sale(QStringLiteral("scarce-%1").arg(t), {line(scarce, 1, 10)}); });
  int booked = 0, refused = 0;
  for (const JsonReply& r : replies) {
    if (r.status == 201) ++booked;
    else if (r.status == 422) ++refused;
  }
  // A status other than 201 or 422 counts as neither, so these equalities also fail on it.
  EXPECT_EQ(booked, 4);
  EXPECT_EQ(refused, 2);
  EXPECT_EQ(shop.stock(scarce), 0);
}
