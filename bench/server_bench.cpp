// Server throughput: GET /me on SQLite, and beside it the raw rate of durable single-row
// commits that SQLite reaches on this machine (the ceiling for booking sales one by one).
#include "HttpJson.h"
#include "TestServer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

TestServer* g_server = nullptr;
QString g_token;
std::mutex g_mutex;
std::vector<double> g_latenciesMs;

void BM_GetMe(benchmark::State& state) {
  HttpJson client(g_server->port());
  client.setToken(g_token);
  std::vector<double> mine;
  mine.reserve(100000);
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const JsonReply r = client.get(QStringLiteral("/me"));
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
    q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    q.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, ref TEXT NOT NULL UNIQUE, amount INTEGER)"));
    QSqlQuery ins(db);
    ins.prepare(QStringLiteral("INSERT INTO t (ref, amount) VALUES (?, ?)"));
    qint64 n = 0;
    for (auto _ : state) {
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

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  TestServer server(Backend::Sqlite);
  g_server = &server;
  HttpJson login(server.port());
  const JsonReply signedIn = login.login(QStringLiteral("cashier@example.com"), QString::fromLatin1(TestServer::kPassword));
  if (signedIn.status != 200) {
    std::fprintf(stderr, "sign-in failed\n");
    return 1;
  }
  g_token = signedIn.body.value(QStringLiteral("token")).toString();
  benchmark::RunSpecifiedBenchmarks();
  if (!g_latenciesMs.empty()) {
    std::sort(g_latenciesMs.begin(), g_latenciesMs.end());
    const auto at = [&](double p) { return g_latenciesMs[static_cast<size_t>(p * (g_latenciesMs.size() - 1))]; };
    std::printf("GET /me latency over %zu requests: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", g_latenciesMs.size(),
                at(0.50), at(0.99), g_latenciesMs.back());
  }
  benchmark::Shutdown();
  return 0;
}
