// The counter's local data at shop size: 20,000 catalogue items and 1,000 queued sales.
// cacheItems, a cachedItems search, add, and a flush of the whole queue to the local server.
#include "Await.h"
#include "FakeSecureStorage.h"
#include "HttpJson.h"
#include "TestServer.h"
#include "api/ApiClient.h"
#include "api/TokenStorage.h"
#include "data/FileLocalStore.h"
#include "data/OfflineSales.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Builds n items with ids 1 to n, stock 100 and price 25.5; the barcode pads the id to ten digits
// after "622", so id 42 gives "6220000000042".
QList<PharmacyItem> catalogue(int n) {
  QList<PharmacyItem> items;
  items.reserve(n);
  for (int i = 1; i <= n; ++i) {
    PharmacyItem it;
    it.id = i;
    it.name = QStringLiteral("صنف تجريبي رقم %1 أقراص").arg(i);
    it.barcode = QStringLiteral("622%1").arg(i, 10, 10, QLatin1Char('0'));
    it.stock = 100;
    it.price = 25.5;
    it.packSize = 1;
    items.append(it);
  }
  return items;
}

QJsonObject sale(qint64 itemId, double price) {
  // Each call asks newRef for the client_ref and builds a cash sale of one line: quantity 1 of the
  // given item at the given unit price, not sold by the pack.
  return QJsonObject{{QStringLiteral("client_ref"), OfflineSales::newRef()},
                     {QStringLiteral("payment_method"), QStringLiteral("cash")},
                     {QStringLiteral("items"), QJsonArray{QJsonObject{{QStringLiteral("item_id"), itemId},
                                                                     {QStringLiteral("qty"), 1},
                                                                     {QStringLiteral("unit_price"), price},
                                                                     {QStringLiteral("pack"), false}}}}};
}

// Members are built in declaration order, so dir exists before store takes its path, and sales,
// declared last, is destroyed first.
struct Bench {
  FakeSecureStorage secure;
  QTemporaryDir dir;
  std::shared_ptr<FileLocalStore> store = std::make_shared<FileLocalStore>(dir.path());
  std::unique_ptr<OfflineSales> sales;
  Bench(const QString& apiUrl, qint64 pharmacy, const QString& token) {
    // The token is stored under the same key the TokenStorage below is given.
    secure.entries.insert(QStringLiteral("bench.token"), token);
    auto api = std::make_shared<ApiClient>(std::make_shared<TokenStorage>(QStringLiteral("bench.token")), apiUrl);
    // The store provider captures its own shared reference to the store, not the Bench.
    auto s = store;
    sales = std::make_unique<OfflineSales>(api, pharmacy, [s]() -> QCoro::Task<std::shared_ptr<LocalStore>> {
      co_return std::shared_ptr<LocalStore>(s);
    });
  }
};

void BM_CacheItems20k(benchmark::State& state) {
  Bench b(QStringLiteral("http://127.0.0.1:9/api"), 1, QString());
  const QList<PharmacyItem> items = catalogue(20000);
  // Every iteration writes the whole 20,000-item list again into the same store.
  for (auto _ : state) await(b.sales->cacheItems(items));
}
BENCHMARK(BM_CacheItems20k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CachedItemsSearch20k(benchmark::State& state) {
  Bench b(QStringLiteral("http://127.0.0.1:9/api"), 1, QString());
  // The cache is filled before the timed loop, so only the search is measured.
  await(b.sales->cacheItems(catalogue(20000)));
  for (auto _ : state) benchmark::DoNotOptimize(await(b.sales->cachedItems(QStringLiteral("رقم 1999"))));
}
BENCHMARK(BM_CachedItemsSearch20k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AddWith1000Queued(benchmark::State& state) {
  Bench b(QStringLiteral("http://127.0.0.1:9/api"), 1, QString());
  await(b.sales->cacheItems(catalogue(20000)));
  // With i below 1,000 the item ids run 1 to 1,000; the modulo never wraps here.
  for (int i = 0; i < 1000; ++i) await(b.sales->add(sale(1 + i % 20000, 25.5)));
  // Each iteration adds one more sale, so the queue keeps growing past 1,000 while the benchmark
  // runs.
  for (auto _ : state) await(b.sales->add(sale(7, 25.5)));
}
BENCHMARK(BM_AddWith1000Queued)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();

  // The flush of 1,000 queued sales to the local server, timed once.
  TestServer server;
  HttpJson http(server.port());
  http.login(QStringLiteral("owner@example.com"), QString::fromLatin1(TestServer::kPassword));
  // The pharmacy is the first membership of the signed-in owner.
  const QJsonArray ms = http.get(QStringLiteral("/me")).body[QStringLiteral("data")][QStringLiteral("memberships")].toArray();
  const qint64 pharmacy = ms.first()[QStringLiteral("provider_id")].toInteger();
  const JsonReply item = http.post(QStringLiteral("/provider/%1/items").arg(pharmacy),
                                   {{QStringLiteral("name"), QStringLiteral("صنف للقياس")}, {QStringLiteral("price"), 10}});
  const qint64 itemId = item.body[QStringLiteral("data")][QStringLiteral("id")].toInteger();
  // One batch of 100,000 units is far more stock than the 1,000 units the queued sales take.
  http.post(QStringLiteral("/provider/%1/items/%2/batches").arg(pharmacy).arg(itemId),
            {{QStringLiteral("qty"), 100000}, {QStringLiteral("expires_on"), QStringLiteral("2030-12-31")}});
  // Unlike the benchmarks above, this Bench points at the test server and carries the owner's
  // token.
  Bench b(server.baseUrl() + QStringLiteral("/api"), pharmacy, http.token());
  // The queue is filled before the timer starts, so only the flush is timed.
  for (int i = 0; i < 1000; ++i) await(b.sales->add(sale(itemId, 10)));
  QElapsedTimer t;
  t.start();
  const FlushResult r = await(b.sales->flush());
  // Milliseconds to seconds: 2,500 ms gives 2.5 s, and 1,000 sent over 2.5 s prints 400 sales/s.
  const double seconds = t.elapsed() / 1000.0;
  std::printf("flush of 1000 queued sales: %d sent, %d refused, offline=%d, %.2f s (%.0f sales/s)\n", r.sent, r.refused,
              r.offline ? 1 : 0, seconds, r.sent / seconds);
  benchmark::Shutdown();
  return 0;
}
