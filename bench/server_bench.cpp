// Server throughput on SQLite: GET /me; booking sales (each a new client_ref, one or two lines)
// through HTTP (a new connection each, or kept-alive connections) and called in this process,
// beside the raw rate of durable single-row commits SQLite reaches on this machine (the ceiling
// for booking sales one by one); and the item list and search over a catalogue of 20,000 items.
#include "HttpJson.h"
#include "TestServer.h"
#include "db/Database.h"
#include "sales/Sales.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <QJsonArray>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace {

// Set by main before any benchmark runs; each benchmark opens its own client on this server's
// port.
TestServer* g_server = nullptr;
QString g_token;
QString g_facility;      // /provider/{id} of the pharmacy the benchmarks use
// Filled by seedCatalogue with the pharmacy's two highest item ids, highest first.
qint64 g_saleItems[2] = {0, 0};
// Shared by both booking benchmarks and all their threads, so every booking in the run gets a
// client_ref number no other booking used.
std::atomic<qint64> g_saleRef{0};
std::mutex g_mutex;
// Filled only by BM_GetMe under g_mutex, and summarised in main after all benchmarks finish.
std::vector<double> g_latenciesMs;

void BM_GetMe(benchmark::State& state) {
  // Each thread has its own client and keeps latencies in its own vector, merging them under the
  // lock once at the end, so the lock never sits inside the timed loop.
  HttpJson client(g_server->port());
  client.setToken(g_token);
  std::vector<double> mine;
  mine.reserve(100000);
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const JsonReply r = client.get(QStringLiteral("/me"));
    // The time is recorded before the status check, so a failing request's latency is kept too.
    mine.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    if (r.status != 200) {
      state.SkipWithError("GET /me failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
  std::lock_guard lock(g_mutex);
  g_latenciesMs.insert(g_latenciesMs.end(), mine.begin(), mine.end());
}
BENCHMARK(BM_GetMe)->Threads(4)->UseRealTime()->MinTime(5.0);

void BM_SqliteDurableCommit(benchmark::State& state) {
  QTemporaryDir dir;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
    db.setDatabaseName(dir.filePath(QStringLiteral("commits.db")));
    db.open();
    QSqlQuery q(db);
    // WAL with synchronous FULL, and each insert run outside any transaction, makes every
    // iteration its own durable commit.
    q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    q.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, ref TEXT NOT NULL UNIQUE, amount INTEGER)"));
    QSqlQuery ins(db);
    ins.prepare(QStringLiteral("INSERT INTO t (ref, amount) VALUES (?, ?)"));
    qint64 n = 0;
    for (auto _ : state) {
      // n counts 1, 2, 3 and so on, keeping refs unique under the UNIQUE column; the amount is n
      // times 100, so 300 for n = 3.
      ins.addBindValue(QStringLiteral("ref-%1").arg(++n));
      ins.addBindValue(n * 100);
      if (!ins.exec()) {
        state.SkipWithError(ins.lastError().text().toUtf8().constData());
        break;
      }
    }
    state.SetItemsProcessed(state.iterations());
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("bench"));
}
BENCHMARK(BM_SqliteDurableCommit)->UseRealTime()->MinTime(3.0);

void BM_BookSale(benchmark::State& state) {
  HttpJson client(g_server->port());
  client.setToken(g_token);
  // range(0) picks the mode: 0 opens a new connection per sale, any other value keeps it alive.
  client.setKeepAlive(state.range(0) != 0);
  for (auto _ : state) {
    const qint64 n = g_saleRef.fetch_add(1);
    QJsonArray lines{QJsonObject{{"item_id", g_saleItems[0]}, {"qty", 1}, {"unit_price", 12.5}}};
    // Odd numbers add a second line, so bookings alternate: n = 4 books one line, n = 5 books two.
    if (n % 2) lines.append(QJsonObject{{"item_id", g_saleItems[1]}, {"qty", 2}, {"unit_price", 4}});
    const JsonReply r = client.post(g_facility + QStringLiteral("/sales"),
                                    {{"client_ref", QStringLiteral("bench-%1").arg(n)}, {"payment_method", "cash"}, {"items", lines}});
    if (r.status != 201) {
      state.SkipWithError(r.raw.constData());
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
// Argument 0: a new connection for every sale; 1: connections kept open as the program keeps them.
BENCHMARK(BM_BookSale)->Arg(0)->Arg(1)->Threads(1)->Threads(4)->UseRealTime()->MinTime(3.0);

// The same booking called in this process against the server's database file: the
// transaction's own cost beside the raw commit, without HTTP, sign-in check and JSON reply.
qint64 g_facilityId = 0;
qint64 g_userId = 0;

void BM_BookSaleInProcess(benchmark::State& state) {
  for (auto _ : state) {
    const qint64 n = g_saleRef.fetch_add(1);
    QJsonArray lines{QJsonObject{{"item_id", g_saleItems[0]}, {"qty", 1}, {"unit_price", 12.5}}};
    if (n % 2) lines.append(QJsonObject{{"item_id", g_saleItems[1]}, {"qty", 2}, {"unit_price", 4}});
    try {
      const sales::Booking b = sales::book(
          g_facilityId, g_userId,
          {{"client_ref", QStringLiteral("bench-%1").arg(n)}, {"payment_method", "cash"}, {"items", lines}});
      // A booking reported as not created means its client_ref already existed, which counts as
      // failure here.
      if (!b.created) throw std::runtime_error("booked before");
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BookSaleInProcess)->Threads(1)->Threads(2)->UseRealTime()->MinTime(3.0);

// 0: the first page of the whole list; 1: a name fragment; 2: a scanned barcode; 3: the whole
// list as the client asks for it (1,000 a page).
void BM_ItemList(benchmark::State& state) {
  HttpJson client(g_server->port());
  client.setToken(g_token);
  const QString paths[] = {QStringLiteral("/items?per_page=50"), QStringLiteral("/items?per_page=50&q=%D9%83%D9%88%D8%AF%20123"),
                           QStringLiteral("/items?per_page=50&q=6221000012355"), QStringLiteral("/items?per_page=1000")};
  // The argument picks one of the four paths, each under the pharmacy's /provider prefix.
  const QString path = g_facility + paths[state.range(0)];
  for (auto _ : state) {
    const JsonReply r = client.get(path);
    // An empty data list also fails the run, so each search must find at least one item; the
    // barcode search matches seeded item 1,765, since 1,000,000,000 + 1,765 × 7 = 1,000,012,355.
    if (r.status != 200 || r.body.value(QStringLiteral("data")).toArray().isEmpty()) {
      state.SkipWithError("item list failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ItemList)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->UseRealTime()->MinTime(2.0);

// 20,000 items with a batch each, written straight into the server's SQLite file.
bool seedCatalogue(const QString& dbPath, qint64 facilityId) {
  bool ok = true;
  {
    // A connection of its own with a 10-second busy wait, since the running server has the same
    // file open.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("seed"));
    db.setDatabaseName(dbPath);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    // All 40,000 inserts share one transaction, committed at the end only if every insert
    // succeeded.
    ok = db.open() && db.transaction();
    QSqlQuery item(db), batch(db);
    // RETURNING hands back each new item's id, read by next() and bound into its batch row.
    item.prepare(QStringLiteral("INSERT INTO items (facility_id, name, name_en, search_key, active_ingredient, ingredient_key, "
                                "barcode, unit, price_piastres, pack_size, pack_unit, pack_price_piastres, created_at, updated_at) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, 'شريط', ?, 3, 'علبة', ?, '2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z') "
                                "RETURNING id"));
    batch.prepare(QStringLiteral("INSERT INTO batches (item_id, batch_no, expires_on, qty, received_qty, created_at) "
                                 "VALUES (?, 'B1', '2030-12-31', 10000000, 10000000, '2026-01-01T00:00:00Z')"));
    for (int i = 0; ok && i < 20000; ++i) {
      // The strength cycles from 50 to 1,000 in steps of 50; item 23 gets 50 × 4 = 200.
      const QString name = QStringLiteral("كود %1 %2 مجم أقراص").arg(i).arg(50 * (1 + i % 20));
      const QString en = QStringLiteral("Code%1").arg(i);
      const QString ingredient = QStringLiteral("ingredient %1").arg(i % 700);
      // search_key is the lower-cased name, English name and ingredient joined by spaces; the
      // barcode is "622" then 1,000,000,000 + 7i, so item 0 has 6221000000000; the pack price, 3 ×
      // (1000 + k) with k = i mod 5000, is three times the piece price, matching the pack size of
      // 3.
      for (const QVariant& v : QVariantList{facilityId, name, en, (name + QLatin1Char(' ') + en + QLatin1Char(' ') + ingredient).toLower(),
                                            ingredient, ingredient, QStringLiteral("622%1").arg(1000000000 + i * 7, 10, 10, QLatin1Char('0')),
                                            1000 + i % 5000, 3000 + 3 * (i % 5000)})
        item.addBindValue(v);
      ok = item.exec() && item.next();
      if (!ok) break;
      batch.addBindValue(item.value(0));
      // finish releases the RETURNING result so the item query can run again in the next
      // iteration.
      item.finish();
      ok = batch.exec();
    }
    // Both errors are printed because either insert may be the one that failed.
    if (!ok) std::fprintf(stderr, "seeding failed: %s %s\n", qPrintable(item.lastError().text()), qPrintable(batch.lastError().text()));
    ok = ok && db.commit();
    if (ok) {
      QSqlQuery q(db);
      q.exec(QStringLiteral("SELECT id FROM items WHERE facility_id = %1 ORDER BY id DESC LIMIT 2").arg(facilityId));
      // The assignment inside the condition also tests the id, so a zero id counts as failure; the
      // first row, the highest id, goes into g_saleItems[0].
      for (qint64& id : g_saleItems) ok = ok && q.next() && (id = q.value(0).toLongLong());
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("seed"));
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  // The server runs on its SQLite backend, whose file the seeding and the in-process booking write
  // directly.
  TestServer server(Backend::Sqlite);
  g_server = &server;
  HttpJson login(server.port());
  const JsonReply signedIn = login.login(QStringLiteral("cashier@example.com"), QString::fromLatin1(TestServer::kPassword));
  if (signedIn.status != 200) {
    std::fprintf(stderr, "sign-in failed\n");
    return 1;
  }
  g_token = signedIn.body.value(QStringLiteral("token")).toString();
  const QJsonArray memberships = login.get(QStringLiteral("/me")).body[QStringLiteral("data")][QStringLiteral("memberships")].toArray();
  qint64 facility = 0;
  // The pharmacy is found by a fixed provider name among the cashier's memberships; facility stays
  // 0 if none matches.
  for (const QJsonValue& m : memberships)
    if (m[QStringLiteral("provider_name")].toString() == QStringLiteral("صيدلية الشفاء")) facility = m[QStringLiteral("provider_id")].toInteger();
  g_facility = QStringLiteral("/provider/%1").arg(facility);
  if (facility == 0 || !seedCatalogue(server.db(), facility)) {
    std::fprintf(stderr, "cannot seed the bench catalogue\n");
    return 1;
  }
  g_facilityId = facility;
  g_userId = login.get(QStringLiteral("/me")).body[QStringLiteral("data")][QStringLiteral("id")].toInteger();
  // Points this process's database layer at the server's file before the benchmarks start, for
  // BM_BookSaleInProcess.
  db::configure(db::DbConfig::parse(server.db()));
  benchmark::RunSpecifiedBenchmarks();
  // Empty when BM_GetMe was filtered out or failed before recording.
  if (!g_latenciesMs.empty()) {
    std::sort(g_latenciesMs.begin(), g_latenciesMs.end());
    // Percentiles by nearest index p × (size − 1): with 1,001 samples, p99 reads index 990 of the
    // sorted list.
    const auto at = [&](double p) { return g_latenciesMs[static_cast<size_t>(p * (g_latenciesMs.size() - 1))]; };
    std::printf("GET /me latency over %zu requests: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", g_latenciesMs.size(),
                at(0.50), at(0.99), g_latenciesMs.back());
  }
  benchmark::Shutdown();
  return 0;
}
