#include "Database.h"

#include <QDateTime>
#include <QHash>
#include <QSqlRecord>
#include <QSqlError>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

#include <atomic>
#include <mutex>

namespace db {
namespace {

DbConfig g_config;
std::atomic<int> g_generation{0};
std::atomic<int> g_counter{0};

// One connection per thread, removed when the thread ends, with the statements prepared on it.
struct ThreadConnection {
  QString name;
  int generation = -1;
  QSqlDatabase db;
  QHash<QString, QSqlQuery> statements;
  ~ThreadConnection() { close(); }
  void close() {
    if (name.isEmpty()) return;
    statements.clear();
    if (db.isOpen()) db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
    name.clear();
  }
};
thread_local ThreadConnection t_conn;

void setup(QSqlDatabase& db, const QString& sql) {
  QSqlQuery q(db);
  if (!q.exec(sql)) throw DbError(("database setup failed: " + q.lastError().text()).toStdString());
}

QSqlDatabase open() {
  const QString name = QStringLiteral("zelu-%1").arg(g_counter.fetch_add(1));
  if (g_config.kind == DbConfig::Kind::Sqlite) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(g_config.path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!db.open()) throw DbError(("cannot open database: " + db.lastError().text()).toStdString());
    setup(db, QStringLiteral("PRAGMA journal_mode=WAL"));
    // FULL: a commit the server answered for survives a power cut.
    setup(db, QStringLiteral("PRAGMA synchronous=FULL"));
    setup(db, QStringLiteral("PRAGMA foreign_keys=ON"));
    return db;
  }
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
  db.setHostName(g_config.host);
  db.setPort(g_config.port);
  db.setDatabaseName(g_config.name);
  db.setUserName(g_config.user);
  db.setPassword(g_config.password);
  if (!db.open()) throw DbError(("cannot open database: " + db.lastError().text()).toStdString());
  return db;
}

}  // namespace

DbConfig DbConfig::parse(const QString& spec) {
  DbConfig c;
  if (spec.startsWith(QLatin1String("postgres://")) || spec.startsWith(QLatin1String("postgresql://"))) {
    const QUrl url(spec);
    if (!url.isValid() || url.host().isEmpty()) throw DbError("invalid PostgreSQL URL");
    c.kind = Kind::Postgres;
    c.host = url.host();
    c.port = url.port(5432);
    c.name = url.path().mid(1);
    c.user = url.userName(QUrl::FullyDecoded);
    c.password = url.password(QUrl::FullyDecoded);
    if (c.name.isEmpty()) throw DbError("the PostgreSQL URL names no database");
  } else {
    if (spec.isEmpty()) throw DbError("no database given");
    c.kind = Kind::Sqlite;
    c.path = spec;
  }
  return c;
}

QString DbConfig::display() const {
  if (kind == Kind::Sqlite) return path;
  return QStringLiteral("postgres://%1@%2:%3/%4").arg(user, host).arg(port).arg(name);
}

void configure(const DbConfig& c) {
  g_config = c;
  g_generation.fetch_add(1);
}

const DbConfig& config() { return g_config; }

bool isPostgres() { return g_config.kind == DbConfig::Kind::Postgres; }

QSqlDatabase connection() {
  const int gen = g_generation.load();
  if (t_conn.name.isEmpty() || t_conn.generation != gen) {
    t_conn.close();
    t_conn.db = open();
    t_conn.name = t_conn.db.connectionName();
    t_conn.generation = gen;
  }
  return t_conn.db;
}

QSqlQuery exec(const QString& sql, const QVariantList& values) {
  QSqlQuery q(connection());
  q.setForwardOnly(true);
  if (!q.prepare(sql)) throw DbError(("prepare failed: " + q.lastError().text() + " in: " + sql).toStdString());
  for (const QVariant& v : values) q.addBindValue(v);
  if (!q.exec()) throw DbError(("query failed: " + q.lastError().text() + " in: " + sql).toStdString());
  return q;
}

namespace {

// Runs a statement prepared once per connection; `read` takes what it needs before the
// statement is reset, so no cached statement stays open (an open SQLite read would pin this
// connection to an old snapshot).
template <class Read>
auto runPrepared(const QString& sql, const QVariantList& values, Read read) {
  QSqlDatabase db = connection();
  auto it = t_conn.statements.find(sql);
  if (it == t_conn.statements.end()) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw DbError(("prepare failed: " + q.lastError().text() + " in: " + sql).toStdString());
    it = t_conn.statements.insert(sql, q);
  }
  QSqlQuery& q = *it;
  for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
  if (!q.exec()) {
    const QString error = q.lastError().text();
    q.finish();
    throw DbError(("query failed: " + error + " in: " + sql).toStdString());
  }
  struct Reset {
    QSqlQuery& q;
    ~Reset() { q.finish(); }
  } reset{q};
  return read(q);
}

}  // namespace

std::optional<QVariantList> row(const QString& sql, std::initializer_list<QVariant> values) {
  return runPrepared(sql, QVariantList(values), [](QSqlQuery& q) -> std::optional<QVariantList> {
    if (!q.next()) return std::nullopt;
    QVariantList out;
    const int n = q.record().count();
    out.reserve(n);
    for (int i = 0; i < n; ++i) out.append(q.value(i));
    return out;
  });
}

QList<QVariantList> rows(const QString& sql, std::initializer_list<QVariant> values) {
  return runPrepared(sql, QVariantList(values), [](QSqlQuery& q) {
    QList<QVariantList> out;
    const int n = q.record().count();
    while (q.next()) {
      QVariantList r;
      r.reserve(n);
      for (int i = 0; i < n; ++i) r.append(q.value(i));
      out.append(std::move(r));
    }
    return out;
  });
}

int change(const QString& sql, std::initializer_list<QVariant> values) {
  return runPrepared(sql, QVariantList(values), [](QSqlQuery& q) { return q.numRowsAffected(); });
}

QSqlQuery exec(const QString& sql, std::initializer_list<QVariant> values) {
  return exec(sql, QVariantList(values));
}

void run(const QString& sql) {
  QSqlQuery q(connection());
  if (!q.exec(sql)) throw DbError(("statement failed: " + q.lastError().text() + " in: " + sql).toStdString());
}

QVariant scalar(const QString& sql, std::initializer_list<QVariant> values) {
  return runPrepared(sql, QVariantList(values), [](QSqlQuery& q) { return q.next() ? q.value(0) : QVariant(); });
}

bool isUniqueViolation(const DbError& e) {
  const QString m = QString::fromUtf8(e.what());
  return m.contains(QLatin1String("UNIQUE constraint"), Qt::CaseInsensitive) ||
         m.contains(QLatin1String("duplicate key"), Qt::CaseInsensitive) ||
         m.contains(QLatin1String("23505"));
}

Transaction::Transaction() {
  run(isPostgres() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
}

Transaction::~Transaction() {
  if (done_) return;
  try {
    run(QStringLiteral("ROLLBACK"));
  } catch (...) {
    // The connection is gone; nothing was committed.
  }
}

void Transaction::commit() {
  run(QStringLiteral("COMMIT"));
  done_ = true;
}

QString nowIso() {
  return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

QString isoAfterSeconds(qint64 seconds) {
  return QDateTime::currentDateTimeUtc().addSecs(seconds).toString(Qt::ISODate);
}

}  // namespace db
