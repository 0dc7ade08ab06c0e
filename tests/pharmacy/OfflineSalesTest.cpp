/*
 * Exercises OfflineSales, which keeps a per-pharmacy item cache and a queue of sale records in a
 * LocalStore and flushes the queue to the server, using RecordingServer, ReplyDropProxy and the
 * demo TestServer. Each flush sends records in queue order, removes those the server takes, keeps
 * refused ones together with the server's message, and stops at a connection failure, a 500 or a
 * 401. FlushResult reports whether the flush stopped, how many records were refused and how many
 * were sent. The second part runs the sell screen's item loader and OfflineQueueBanner through a
 * state::Container whose providers point at the fixture's store and API.
 */
#include "api/ApiClient.h"
#include "api/TokenStorage.h"
#include "Await.h"
#include "data/DataProviders.h"
#include "data/FileLocalStore.h"
#include "data/OfflineQueueBanner.h"
#include "data/OfflineSales.h"
#include "FakeSecureStorage.h"
#include "HttpJson.h"
#include "format/Fmt.h"
#include "providers/CoreProviders.h"
#include "RecordingServer.h"
#include "ReplyDropProxy.h"
#include "session/PharmacySession.h"
#include "TestServer.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <set>

// Sales go to POST /provider/{id}/sales. These tests answer it with RecordingServer, which
// records each request and replies as the case needs.

namespace {

// The pharmacy id used in store keys and request paths below.
constexpr qint64 kPharmacy = 7;

QJsonObject obj(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

// One cash sale record carrying the given client_ref; by default it sells one unit of item 1.
QJsonObject sale(const QString& ref, const char* items = R"([{"item_id":1,"qty":1}])") {
  QJsonObject s;
  s.insert(QStringLiteral("items"), QJsonDocument::fromJson(QByteArray(items)).array());
  s.insert(QStringLiteral("payment_method"), QStringLiteral("cash"));
  s.insert(QStringLiteral("client_ref"), ref);
  return s;
}

// The client_ref of each record, in order, for comparing queues.
QStringList refs(const QList<QJsonObject>& records) {
  QStringList out;
  for (const QJsonObject& r : records) out << r.value(QStringLiteral("client_ref")).toString();
  return out;
}

// A store in a temporary folder and an OfflineSales for pharmacy 7 talking to `apiUrl`.
struct Fixture {
  // Members are built in declaration order, so dir exists before store uses its path and store
  // exists before the opener handed to sales; the default address serves tests that never flush to
  // a server.
  explicit Fixture(const QString& apiUrl = QStringLiteral("http://127.0.0.1:9/api"))
      : store(std::make_shared<FileLocalStore>(dir.path())),
        api(std::make_shared<ApiClient>(std::make_shared<TokenStorage>(), apiUrl)),
        sales(api, kPharmacy, opener()) {}

  // Hands out the fixture's own store, so the test and OfflineSales read and write the same files.
  OfflineSales::StoreOpener opener() const {
    return [s = store]() -> QCoro::Task<std::shared_ptr<LocalStore>> { co_return std::shared_ptr<LocalStore>(s); };
  }
  void queueThree() {
    for (const char* ref : {"r1", "r2", "r3"}) await(sales.add(sale(QString::fromLatin1(ref))));
  }

  FakeSecureStorage secure;
  QTemporaryDir dir;
  std::shared_ptr<FileLocalStore> store;
  std::shared_ptr<ApiClient> api;
  OfflineSales sales;
};

// A catalogue item with only the fields that the cache tests use.
PharmacyItem item(qint64 id, const QString& name, std::optional<QString> barcode, qint64 stock = 0, qint64 pack = 1) {
  PharmacyItem i;
  i.id = id;
  i.name = name;
  i.barcode = std::move(barcode);
  i.stock = stock;
  i.packSize = pack;
  return i;
}

}  // namespace

TEST(OfflineSales, KeysOfThePharmacy) {
  Fixture f;
  // The items key maps to a file named after pharmacy 7; the queue key is compared as a key.
  EXPECT_EQ(FileLocalStore::fileName(f.sales.itemsKey()), QStringLiteral("zelu.pos.items.7.json"));
  EXPECT_EQ(f.sales.queueKey(), QStringLiteral("zelu.pos.queue.7"));
}

TEST(OfflineSales, CachedItemsSearch) {
  Fixture f;
  EXPECT_TRUE(await(f.sales.cachedItems()).isEmpty());  // nothing cached yet
  await(f.sales.cacheItems({item(1, QStringLiteral("Panadol Extra"), QStringLiteral("622")),
                            item(2, QStringLiteral("Vitamin 622"), std::nullopt),
                            item(3, QStringLiteral("Brufen"), QStringLiteral("6221")),
                            item(4, QStringLiteral("BRUFEN syrup"), QStringLiteral("PAN"))}));
  // Traces: a name matches, ignoring case, when it contains the query anywhere, while a barcode
  // must equal the query; so 622 finds item 1 by barcode and item 2 by name but not item 3 with
  // barcode 6221, and 62 finds only item 2.
  const struct {
    QString query;
    QList<qint64> ids;
  } cases[] = {
      {QString(), {1, 2, 3, 4}},
      {QStringLiteral("PANADOL"), {1}},
      {QStringLiteral("brufen"), {3, 4}},
      {QStringLiteral("PAN"), {1, 4}},  // by name, and by the exact barcode
      {QStringLiteral("622"), {1, 2}},  // not item 3, whose barcode only starts with it
      {QStringLiteral("62"), {2}},
  };
  for (const auto& c : cases) {
    QList<qint64> ids;
    for (const PharmacyItem& i : await(f.sales.cachedItems(c.query))) ids << i.id;
    EXPECT_EQ(ids, c.ids) << c.query.toStdString();
  }
}

TEST(OfflineSales, AddQueuesAndLowersTheCachedStock) {
  Fixture f;
  // Item 1 has 35 in stock in packs of 10; item 2 has 4.
  await(f.sales.cacheItems({item(1, QStringLiteral("أ"), std::nullopt, 35, 10), item(2, QStringLiteral("ب"), {}, 4)}));
  // Item 99 is not cached, so its line changes no stock.
  await(f.sales.add(sale(QStringLiteral("r1"), R"([{"item_id":1,"qty":2,"pack":true},{"item_id":99,"qty":3}])")));
  // A qty of 5.8 counts as 5, as item 2's stock afterwards shows.
  await(f.sales.add(sale(QStringLiteral("r2"), R"([{"item_id":2,"qty":5.8},{"item_id":1,"qty":1}])")));

  const QList<QJsonObject> queue = await(f.sales.queue());
  EXPECT_EQ(refs(queue), (QStringList{"r1", "r2"}));
  // add marks each queued record offline and keeps its other fields.
  EXPECT_EQ(queue[0].value(QStringLiteral("offline")), QJsonValue(true));
  EXPECT_EQ(queue[0].value(QStringLiteral("payment_method")), QJsonValue(QStringLiteral("cash")));
  const QList<PharmacyItem> cached = await(f.sales.cachedItems());
  ASSERT_EQ(cached.size(), 2);
  EXPECT_EQ(cached[0].stock, 14);  // 35 − 2 packs of 10 − 1
  EXPECT_EQ(cached[1].stock, -1);  // 4 − 5: may go below zero
}

TEST(OfflineSales, DropRemovesByClientRef) {
  Fixture f;
  f.queueThree();
  // Drop matches by client_ref and keeps the remaining records in order.
  await(f.sales.drop(QStringLiteral("r2")));
  EXPECT_EQ(refs(await(f.sales.queue())), (QStringList{"r1", "r3"}));
}

TEST(OfflineSales, StoreFileThatIsNotAJsonListFailsTheRead) {
  Fixture f;
  // An object, truncated JSON and a list whose element is not an object each make the stored value
  // unreadable.
  for (const char* content : {"{\"a\":1}", "[1,", "[3]"}) {
    await(f.store->write(f.sales.queueKey(), QString::fromLatin1(content)));
    await(f.store->write(f.sales.itemsKey(), QString::fromLatin1(content)));
    // All three readers refuse such a file with LocalStoreError rather than treating it as empty.
    EXPECT_THROW(await(f.sales.queue()), LocalStoreError) << content;
    EXPECT_THROW(await(f.sales.cachedItems()), LocalStoreError) << content;
    EXPECT_THROW(await(f.sales.flush()), LocalStoreError) << content;
  }
}

// The server answers the n-th request with statuses[n] (200 past the end).
TEST(OfflineSales, FlushOutcomes) {
  // Traces: a 422 refuses only that record and the flush goes on to send the other two; a 500
  // after one success stops with r2 and r3 queued after 2 requests; a 401 stops at the first
  // request with nothing sent.
  const struct {
    const char* name;
    std::vector<int> statuses;
    FlushResult result;
    QStringList left;
    int requests;
  } cases[] = {
      {"all taken", {}, {false, 0, 3}, {}, 3},
      {"422 for the first", {422}, {false, 1, 2}, {"r1"}, 3},
      {"500 in the middle", {200, 500}, {true, 0, 1}, {"r2", "r3"}, 2},
      {"401", {401}, {true, 0, 0}, {"r1", "r2", "r3"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<int> statuses = c.statuses;
    // n is the index of the request; statuses is captured by copy so that the handler owns its own
    // list.
    RecordingServer server([statuses](const RecordedRequest&, int n) {
      const int status = n < static_cast<int>(statuses.size()) ? statuses[n] : 200;
      return RecordingServer::Reply{status, status == 422 ? obj(R"({"message":"الكمية غير متاحة"})") : QJsonObject()};
    });
    Fixture f(server.apiUrl());
    f.queueThree();
    EXPECT_EQ(await(f.sales.flush()), c.result);
    const QList<QJsonObject> left = await(f.sales.queue());
    EXPECT_EQ(refs(left), c.left);
    const std::vector<RecordedRequest> sent = server.requests();
    ASSERT_EQ(static_cast<int>(sent.size()), c.requests);
    // Records go out in queue order, each one marked offline.
    for (int i = 0; i < c.requests; ++i) {
      EXPECT_EQ(sent[i].method + sent[i].path, QStringLiteral("POST/api/provider/7/sales"));
      EXPECT_EQ(sent[i].body.value(QStringLiteral("client_ref")).toString(), QStringLiteral("r%1").arg(i + 1));
      EXPECT_EQ(sent[i].body.value(QStringLiteral("offline")), QJsonValue(true));
    }
    for (const QJsonObject& r : left) {
      // Records left after a refusal carry the server's message as error; records left behind by a
      // stop carry none.
      const bool refused = c.result.refused > 0;
      EXPECT_EQ(r.value(QStringLiteral("error")).toString(), refused ? QStringLiteral("الكمية غير متاحة") : QString());
    }
  }
}

TEST(OfflineSales, RefusedRecordIsSentAgainWithoutItsError) {
  RecordingServer server([](const RecordedRequest&, int n) {
    // The first request is refused and every later one is taken.
    return RecordingServer::Reply{n == 0 ? 422 : 200, obj(R"({"message":"مرفوض"})")};
  });
  Fixture f(server.apiUrl());
  await(f.sales.add(sale(QStringLiteral("r1"))));
  // The refused record stays queued, and the next flush sends it again and has it taken.
  EXPECT_EQ(await(f.sales.flush()), (FlushResult{false, 1, 0}));
  EXPECT_EQ(await(f.sales.flush()), (FlushResult{false, 0, 1}));
  EXPECT_TRUE(await(f.sales.queue()).isEmpty());
  // The resent body has no error field, so the stored message is stripped before sending.
  EXPECT_FALSE(server.requests().at(1).body.contains(QStringLiteral("error")));
}

TEST(OfflineSales, NoServerKeepsEverythingQueued) {
  // Nothing listens on a free port, so the first request fails to connect and the flush stops with
  // everything still queued.
  Fixture f(QStringLiteral("http://127.0.0.1:%1/api").arg(TestServer::freePort()));
  f.queueThree();
  EXPECT_EQ(await(f.sales.flush()), (FlushResult{true, 0, 0}));
  EXPECT_EQ(refs(await(f.sales.queue())), (QStringList{"r1", "r2", "r3"}));
}

TEST(OfflineSales, EmptyQueueFlushesNothing) {
  RecordingServer server;
  Fixture f(server.apiUrl());
  // With nothing queued the flush makes no request and reports no stop.
  EXPECT_EQ(await(f.sales.flush()), (FlushResult{false, 0, 0}));
  EXPECT_TRUE(server.requests().empty());
}

// The server booked the sale but its reply never arrived: the sale stays queued and the next
// flush sends it with the same client_ref.
TEST(OfflineSales, LostReplyIsSentAgainUnderTheSameRef) {
  // Collects each client_ref the server booked.
  std::set<QString> booked;
  RecordingServer server([&booked](const RecordedRequest& r, int) {
    booked.insert(r.body.value(QStringLiteral("client_ref")).toString());
    return RecordingServer::Reply{201, {}};
  });
  // The proxy forwards requests to the server and, while dropping is set, discards the replies.
  ReplyDropProxy proxy(static_cast<quint16>(server.port()));
  Fixture f(QStringLiteral("http://127.0.0.1:%1/api").arg(proxy.port()));
  await(f.sales.add(sale(QStringLiteral("r1"))));

  proxy.dropping = true;
  // The request reached the server but no reply came back, so the flush counts a stop and keeps
  // r1.
  EXPECT_EQ(await(f.sales.flush()), (FlushResult{true, 0, 0}));
  EXPECT_GE(proxy.dropped, 1);
  EXPECT_EQ(refs(await(f.sales.queue())), QStringList{"r1"});

  proxy.dropping = false;
  EXPECT_EQ(await(f.sales.flush()), (FlushResult{false, 0, 1}));
  EXPECT_TRUE(await(f.sales.queue()).isEmpty());
  for (const RecordedRequest& r : server.requests())
    EXPECT_EQ(r.body.value(QStringLiteral("client_ref")).toString(), QStringLiteral("r1"));
  // Every booking arrived under r1, so only one ref was ever used.
  EXPECT_EQ(booked.size(), 1u);
}

TEST(OfflineSales, SaleQueuedWhileAFlushWaitsIsKept) {
  std::atomic<bool> release = false;
  // Holds each reply until release is set, which keeps the first flush in flight.
  RecordingServer server([&release](const RecordedRequest&, int) {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return RecordingServer::Reply{200, {}};
  });
  Fixture f(server.apiUrl());
  await(f.sales.add(sale(QStringLiteral("r1"))));
  std::optional<FlushResult> result;
  // Started without being awaited, so the test can act while the request waits.
  auto flushing = [&]() -> QCoro::Task<> { result = co_await f.sales.flush(); };
  flushing();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requests().empty(); }, 5000));
  // r2 is queued while the request for r1 is still open.
  await(f.sales.add(sale(QStringLiteral("r2"))));
  release = true;
  ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 5000));
  EXPECT_EQ(*result, (FlushResult{false, 0, 1}));
  // The flush removed only what it sent, so the sale added in the meantime is still queued.
  EXPECT_EQ(refs(await(f.sales.queue())), QStringList{"r2"});
}

// A long flush removes what was sent as it goes (not one rewrite per sale, not all at the end):
// when the program dies during the third sale, only that one is sent again.
TEST(OfflineSales, LongFlushRemovesSentSalesAsItGoes) {
  std::atomic<bool> release = false;
  // The first two replies come after 300 ms each; the third waits for release.
  RecordingServer server([&release](const RecordedRequest&, int n) {
    if (n < 2) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    else while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return RecordingServer::Reply{201, {}};
  });
  Fixture f(server.apiUrl());
  f.queueThree();
  std::optional<FlushResult> result;
  auto flushing = [&]() -> QCoro::Task<> { result = co_await f.sales.flush(); };
  flushing();
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 3; }, 5000));
  // While the third request is open, the stored queue already lacks r1 and r2.
  EXPECT_EQ(refs(await(f.sales.queue())), QStringList{"r3"});
  release = true;
  ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 5000));
  EXPECT_EQ(*result, (FlushResult{false, 0, 3}));
  EXPECT_TRUE(await(f.sales.queue()).isEmpty());
}

TEST(OfflineSales, NewRef) {
  // A ref is at least 16 digits, a hyphen and a number below 1073741824; two calls give different
  // refs.
  static const QRegularExpression shape(QStringLiteral("^(\\d{16,})-(\\d+)$"));
  const QString a = OfflineSales::newRef();
  const QString b = OfflineSales::newRef();
  const QRegularExpressionMatch m = shape.match(a);
  ASSERT_TRUE(m.hasMatch()) << a.toStdString();
  EXPECT_LT(m.captured(2).toLongLong(), 1073741824LL);
  EXPECT_NE(a, b);
}

// ---------------------------------------------------------------------------------------
// The sell screen's loader and the banner, through the container.

namespace {

// Points the container's API client at the given address, fixes the pharmacy id to 7 and makes the
// store opener return the fixture's store, so the loaders and the test share files.
std::vector<state::Override> overrides(const Fixture& f, const QString& apiUrl) {
  return {apiClientProvider.overrideWith(
              [apiUrl](state::Ref ref) { return std::make_shared<ApiClient>(ref.watch(tokenStorageProvider), apiUrl); }),
          pharmacyIdProvider.overrideWith([](state::Ref) { return kPharmacy; }),
          localStoreOpenerProvider.overrideWith([o = f.opener()](state::Ref) { return o; })};
}

}  // namespace

TEST(SellItems, ServerListRefreshesTheCopyWhichServesWithoutAConnection) {
  std::atomic<int> status = 200;
  RecordingServer server([&status](const RecordedRequest&, int) {
    return RecordingServer::Reply{status, obj(R"({"data":[{"id":1,"name":"Panadol","stock":5},{"id":2,"name":"Brufen"}]})")};
  });
  Fixture f;
  ReplyDropProxy proxy(static_cast<quint16>(server.port()));
  state::Container c(overrides(f, QStringLiteral("http://127.0.0.1:%1/api").arg(proxy.port())));
  // Keys of the sell loader: all items, and the items matching bru.
  const sell::ItemsKey all{kPharmacy, QString()};
  const sell::ItemsKey brufen{kPharmacy, QStringLiteral("bru")};

  proxy.dropping = true;  // no reply, nothing cached yet: the connection error
  try {
    await(c.future(sell::_itemsProvider(all)));
    FAIL() << "no failure";
  } catch (const ApiException& e) {
    // A connection failure carries no status code.
    EXPECT_FALSE(e.statusCode());
  }

  proxy.dropping = false;
  // Invalidating re-runs the loader instead of keeping its earlier error.
  c.invalidate(sell::_itemsProvider(all));
  EXPECT_EQ(await(c.future(sell::_itemsProvider(all))).size(), 2);
  // A successful load also writes the server's list into the offline cache.
  EXPECT_EQ(await(f.sales.cachedItems()).size(), 2);

  proxy.dropping = true;
  // With replies dropped, the search is answered from the cache, matching Brufen by name.
  const QList<PharmacyItem> offline = await(c.future(sell::_itemsProvider(brufen)));
  ASSERT_EQ(offline.size(), 1);
  EXPECT_EQ(offline[0].id, 2);

  proxy.dropping = false;
  status = 500;  // a server status fails the loader, copy or not
  c.invalidate(sell::_itemsProvider(all));
  EXPECT_THROW(await(c.future(sell::_itemsProvider(all))), ApiException);
}

// Traces: a stopped flush, a flush that sent everything and one with a refusal each produce their
// own text, with counts formatted by Fmt::n.
TEST(OfflineQueueBanner, FlushMessages) {
  const struct {
    FlushResult r;
    QString text;
  } cases[] = {
      {{true, 0, 2}, QStringLiteral("لا يوجد اتصال بالإنترنت بعد. أُرسل %1.").arg(Fmt::n(2))},
      {{false, 0, 3}, QStringLiteral("أُرسِل %1.").arg(Fmt::n(3))},
      {{false, 1, 2}, QStringLiteral("أُرسِل %1، ورُفض %2 (راجع السبب).").arg(Fmt::n(2), Fmt::n(1))},
  };
  for (const auto& c : cases) EXPECT_EQ(OfflineQueueBanner::flushMessage(c.r), c.text);
}

TEST(OfflineQueueBanner, ShowsTheQueueAndSendsIt) {
  RecordingServer server([](const RecordedRequest& r, int) {
    // Only r1 is refused, and its message is what the banner shows as the error.
    const bool refuse = r.body.value(QStringLiteral("client_ref")) == QJsonValue(QStringLiteral("r1"));
    return RecordingServer::Reply{refuse ? 422 : 200, obj(R"({"message":"الكمية غير متاحة"})")};
  });
  Fixture f;
  state::Container c(overrides(f, server.apiUrl()));
  int salesReloaded = 0;
  // The callback counts how often the banner asks for the sales list to reload.
  OfflineQueueBanner banner(c, [&] { ++salesReloaded; });
  banner.resize(900, 200);
  banner.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return c.read(offlineQueueProvider).hasValue(); }, 5000));
  EXPECT_FALSE(banner.isVisible());  // empty queue

  f.queueThree();
  // Queue changes made outside the container need an invalidation before the banner sees them.
  c.invalidate(offlineQueueProvider);
  ASSERT_TRUE(QTest::qWaitFor([&] { return banner.isVisible(); }, 5000));
  EXPECT_EQ(banner.findChild<QLabel*>(QStringLiteral("offlineQueueCount"))->text(),
            QStringLiteral("%1 عملية بيع بانتظار الاتصال بالإنترنت").arg(Fmt::n(3)));
  EXPECT_TRUE(banner.findChildren<QLabel*>(QStringLiteral("offlineQueueError")).isEmpty());

  // Sending flushes the queue and triggers one reload of the sales.
  await(banner.send());
  EXPECT_EQ(salesReloaded, 1);
  // After r1's refusal the banner shows an error label and a count of 1.
  ASSERT_TRUE(QTest::qWaitFor([&] { return banner.findChild<QLabel*>(QStringLiteral("offlineQueueError")) != nullptr; }, 5000));
  EXPECT_EQ(banner.findChild<QLabel*>(QStringLiteral("offlineQueueCount"))->text(),
            QStringLiteral("%1 عملية بيع بانتظار الاتصال بالإنترنت").arg(Fmt::n(1)));
  EXPECT_EQ(banner.findChild<QLabel*>(QStringLiteral("offlineQueueError"))->text(),
            QStringLiteral("رُفضت: الكمية غير متاحة"));

  await(f.sales.drop(QStringLiteral("r1")));
  c.invalidate(offlineQueueProvider);
  // Once the refused sale is dropped, the empty queue hides the banner again.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !banner.isVisible(); }, 5000));
}

TEST(OfflineSales, ReplyLostAfterTheRealServerBookedIsBookedOnce) {
  // Against the demo server, a sale whose reply is lost is sent again under the same client_ref,
  // and the item's stock must fall by exactly one.
  TestServer server;
  HttpJson http(server.port());
  ASSERT_EQ(http.login(QStringLiteral("cashier@example.com"), QString::fromLatin1(TestServer::kPassword)).status, 200);
  const QJsonObject me = http.get(QStringLiteral("/me")).body[QStringLiteral("data")].toObject();
  const qint64 pharmacy = me[QStringLiteral("memberships")].toArray().first()[QStringLiteral("provider_id")].toInteger();
  // An item with stock to sell from.
  QJsonObject chosen;
  for (const QJsonValue& v : http.get(QStringLiteral("/provider/%1/items?per_page=100").arg(pharmacy)).body[QStringLiteral("data")].toArray())
    if (v[QStringLiteral("stock")].toInteger() - v[QStringLiteral("expired_stock")].toInteger() >= 2) chosen = v.toObject();
  ASSERT_FALSE(chosen.isEmpty());
  const qint64 id = chosen[QStringLiteral("id")].toInteger();
  const qint64 stockBefore = chosen[QStringLiteral("stock")].toInteger();

  ReplyDropProxy proxy(static_cast<quint16>(server.port()));
  FakeSecureStorage secure;
  QTemporaryDir dir;
  auto store = std::make_shared<FileLocalStore>(dir.path());
  auto tokens = std::make_shared<TokenStorage>(QStringLiteral("zelu.token.test"));
  // The logged-in token goes under the TokenStorage key, so the ApiClient's requests are
  // authenticated as the cashier.
  secure.entries.insert(QStringLiteral("zelu.token.test"), http.token());
  auto api = std::make_shared<ApiClient>(tokens, QStringLiteral("http://127.0.0.1:%1/api").arg(proxy.port()));
  OfflineSales sales(api, pharmacy, [store]() -> QCoro::Task<std::shared_ptr<LocalStore>> {
    co_return std::shared_ptr<LocalStore>(store);
  });

  QJsonObject record = sale(QStringLiteral("lost-1"));
  // One unit at the item's listed price, sold as a single unit rather than a pack.
  QJsonArray lines{QJsonObject{{QStringLiteral("item_id"), id},
                               {QStringLiteral("qty"), 1},
                               {QStringLiteral("unit_price"), chosen[QStringLiteral("price")]},
                               {QStringLiteral("pack"), false}}};
  record.insert(QStringLiteral("items"), lines);
  await(sales.add(record));

  proxy.dropping = true;  // the server books it, the answer never arrives
  // The server books the sale, but the flush sees no reply, so lost-1 stays queued.
  EXPECT_EQ(await(sales.flush()), (FlushResult{true, 0, 0}));
  EXPECT_GE(proxy.dropped, 1);
  proxy.dropping = false;
  // The second flush sends the same record and the server takes it.
  EXPECT_EQ(await(sales.flush()), (FlushResult{false, 0, 1}));
  EXPECT_TRUE(await(sales.queue()).isEmpty());

  const QJsonObject after = http.get(QStringLiteral("/provider/%1/items/%2").arg(pharmacy).arg(id)).body[QStringLiteral("data")].toObject();
  EXPECT_EQ(after[QStringLiteral("stock")].toInteger(), stockBefore - 1);  // booked once
}
