/*
 * Gives every thread its own connection to the configured SQLite file or PostgreSQL server, and
 * runs statements on it. configure sets the process-wide choice and bumps a generation number.
 * connection opens a thread_local connection lazily and reopens it whenever the generation has
 * moved. scalar, row, rows and change prepare each SQL text once per connection and cache it; they
 * call the SQLite C library directly when Qt's driver exposes an sqlite3 handle, and use cached
 * QSqlQuery objects otherwise. exec prepares afresh on each call, run does not prepare at all, and
 * Transaction issues BEGIN, COMMIT and ROLLBACK on the calling thread's connection.
 */
#include "Database.h"

#include <QDateTime>
#include <QHash>
#include <QSqlDriver>
#include <QSqlRecord>
#include <QSqlError>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

#include <sqlite3.h>

#include <atomic>
#include <cstddef>
#include <mutex>

namespace db {
namespace {

DbConfig g_config;
// Bumped by configure. Each thread compares it with its connection's generation and reopens on a
// mismatch, so a new configuration reaches a thread at its next connection() call.
std::atomic<int> g_generation{0};
// Gives every connection a unique name (zelu-0, zelu-1 and so on), as Qt's connection registry
// needs.
std::atomic<int> g_counter{0};

// One connection per thread, removed when the thread ends, with the statements prepared on it.
// On SQLite the hot statements go straight to the library (its handle under Qt's connection):
// Qt's binding and record building cost as much as the statements themselves.
struct ThreadConnection {
  // Empty means no connection is open; close() and connection() both rely on this.
  QString name;
  // -1 never matches g_generation, which starts at 0 and only grows.
  int generation = -1;
  QSqlDatabase db;
  // Non-null only on SQLite. The handle is borrowed from Qt's driver and is only forgotten here,
  // never closed.
  sqlite3* lite = nullptr;
  // Keyed by the exact SQL text, so two spellings of one statement are prepared separately.
  QHash<QString, sqlite3_stmt*> liteStatements;
  QHash<QString, QSqlQuery> statements;
  ~ThreadConnection() { close(); }
  void close() {
    if (name.isEmpty()) return;
    // Finalised before Qt closes the handle, which refuses to close with statements open.
    for (sqlite3_stmt* st : std::as_const(liteStatements)) sqlite3_finalize(st);
    liteStatements.clear();
    lite = nullptr;
    statements.clear();
    if (db.isOpen()) db.close();
    // The QSqlDatabase copy is released before removeDatabase, which expects no copy of the
    // connection to be alive.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
    name.clear();
  }
};
// Destroyed when its thread ends, which closes that thread's connection.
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
    // A locked database makes a statement wait up to 10000 ms before it fails.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!db.open()) throw DbError(("cannot open database: " + db.lastError().text()).toStdString());
    // WAL lets readers on other threads keep going while one writer commits.
    setup(db, QStringLiteral("PRAGMA journal_mode=WAL"));
    // FULL: a commit the server answered for survives a power cut.
    setup(db, QStringLiteral("PRAGMA synchronous=FULL"));
    // SQLite leaves foreign key checks off on each new connection unless they are turned on.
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

// Returns a copy of the thread's handle. The first call on a thread, or the first call after
// configure, closes the old connection and opens a new one. The raw sqlite3* is taken only when
// the driver's handle has that type name, so PostgreSQL leaves lite null.
QSqlDatabase connection() {
  const int gen = g_generation.load();
  if (t_conn.name.isEmpty() || t_conn.generation != gen) {
    t_conn.close();
    t_conn.db = open();
    t_conn.name = t_conn.db.connectionName();
    t_conn.generation = gen;
    const QVariant handle = t_conn.db.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
      t_conn.lite = *static_cast<sqlite3* const*>(handle.constData());
  }
  return t_conn.db;
}

// Prepared anew on every call and never cached. Values bind in order to the placeholders, and
// forward-only stops Qt from keeping rows for scrolling back.
QSqlQuery exec(const QString& sql, const QVariantList& values) {
  QSqlQuery q(connection());
  q.setForwardOnly(true);
  if (!q.prepare(sql)) throw DbError(("prepare failed: " + q.lastError().text() + " in: " + sql).toStdString());
  for (const QVariant& v : values) q.addBindValue(v);
  if (!q.exec()) throw DbError(("query failed: " + q.lastError().text() + " in: " + sql).toStdString());
  return q;
}

namespace {

// What a prepared statement gave: up to `maxRows` rows (all when negative) and, for a change,
// how many rows it changed.
struct Outcome {
  QList<QVariantList> rows;
  int changed = 0;
};

[[noreturn]] void fail(const QString& error, const QString& sql) {
  throw DbError(("query failed: " + error + " in: " + sql).toStdString());
}

// Maps a Qt value to a SQLite binding: bool and every integer width bind as 64-bit integers,
// floating types as double, byte arrays as blobs and everything else as UTF-8 text, while a null
// value of these types binds NULL. SQLITE_TRANSIENT makes SQLite copy the bytes, because b and u
// die at the end of their block.
void bindLite(sqlite3_stmt* st, int i, const QVariant& v) {
  int rc = SQLITE_OK;
  switch (v.metaType().id()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
      rc = sqlite3_bind_null(st, i);
      break;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
      rc = v.isNull() ? sqlite3_bind_null(st, i) : sqlite3_bind_int64(st, i, v.toLongLong());
      break;
    case QMetaType::Double:
    case QMetaType::Float:
      rc = v.isNull() ? sqlite3_bind_null(st, i) : sqlite3_bind_double(st, i, v.toDouble());
      break;
    case QMetaType::QByteArray: {
      const QByteArray b = v.toByteArray();
      rc = b.isNull() ? sqlite3_bind_null(st, i) : sqlite3_bind_blob64(st, i, b.constData(), static_cast<sqlite3_uint64>(b.size()), SQLITE_TRANSIENT);
      break;
    }
    default: {
      // Text, as Qt's driver binds it: a null text is NULL.
      const QString text = v.toString();
      if (text.isNull()) {
        rc = sqlite3_bind_null(st, i);
      } else {
        const QByteArray u = text.toUtf8();
        rc = sqlite3_bind_text64(st, i, u.constData(), static_cast<sqlite3_uint64>(u.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
      }
    }
  }
  if (rc != SQLITE_OK) throw DbError(("cannot bind a value: " + QString::fromUtf8(sqlite3_errstr(rc))).toStdString());
}

// Reads each value by its stored type, not the column's declared type, so an INTEGER column
// holding 2.5 comes back as a double.
QVariant columnLite(sqlite3_stmt* st, int c) {
  switch (sqlite3_column_type(st, c)) {
    case SQLITE_INTEGER:
      return QVariant(static_cast<qint64>(sqlite3_column_int64(st, c)));
    case SQLITE_FLOAT:
      return QVariant(sqlite3_column_double(st, c));
    case SQLITE_BLOB:
      return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, c)), sqlite3_column_bytes(st, c)));
    case SQLITE_NULL:
      return QVariant(QMetaType::fromType<std::nullptr_t>());  // valid, and null
    default:
      return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c)));
  }
}

// Looks the statement up by its SQL text and prepares it once with SQLITE_PREPARE_PERSISTENT on a
// miss. The map entry is held by reference so prepare fills it in place, and a failed prepare
// removes the empty entry so the next call tries again.
Outcome runLite(const QString& sql, const QVariantList& values, int maxRows) {
  sqlite3* db = t_conn.lite;
  sqlite3_stmt*& st = t_conn.liteStatements[sql];
  if (!st) {
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v3(db, text.constData(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
      const QString error = QString::fromUtf8(sqlite3_errmsg(db));
      t_conn.liteStatements.remove(sql);
      throw DbError(("prepare failed: " + error + " in: " + sql).toStdString());
    }
  }
  // Reset on every way out, so no statement stays open (an open read would pin this connection
  // to an old snapshot).
  struct Reset {
    sqlite3_stmt* st;
    ~Reset() {
      sqlite3_reset(st);
      sqlite3_clear_bindings(st);
    }
  } reset{st};
  // SQLite parameters are 1-based, hence i + 1. A value with no matching placeholder makes the
  // bind fail, and bindLite throws.
  for (int i = 0; i < values.size(); ++i) bindLite(st, i + 1, values[i]);
  Outcome out;
  const int columns = sqlite3_column_count(st);
  for (;;) {
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) fail(QString::fromUtf8(sqlite3_errmsg(db)), sql);
    // A change with RETURNING has made all its changes at its first step.
    if (maxRows >= 0 && out.rows.size() >= maxRows) break;
    QVariantList row;
    row.reserve(columns);
    for (int c = 0; c < columns; ++c) row.append(columnLite(st, c));
    out.rows.append(std::move(row));
    // This second check stops right after the row that reaches maxRows, so scalar and row step
    // only once. With maxRows 0, the first check breaks before any row is read.
    if (maxRows >= 0 && out.rows.size() >= maxRows) break;
  }
  // sqlite3_changes counts the rows changed by the connection's latest INSERT, UPDATE or DELETE;
  // of the callers here, only change() reads it.
  out.changed = sqlite3_changes(db);
  return out;
}

// Same contract as runLite, over cached QSqlQuery objects. The reference runs the cached query
// itself, and finish() on every way out releases the result while keeping the preparation.
Outcome runQt(const QString& sql, const QVariantList& values, int maxRows) {
  auto it = t_conn.statements.find(sql);
  if (it == t_conn.statements.end()) {
    QSqlQuery q(t_conn.db);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw DbError(("prepare failed: " + q.lastError().text() + " in: " + sql).toStdString());
    it = t_conn.statements.insert(sql, q);
  }
  QSqlQuery& q = *it;
  struct Reset {
    QSqlQuery& q;
    ~Reset() { q.finish(); }
  } reset{q};
  for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
  if (!q.exec()) fail(q.lastError().text(), sql);
  Outcome out;
  const int columns = q.record().count();
  // With maxRows 0, next() is never called; a negative value reads to the end.
  while ((maxRows < 0 || out.rows.size() < maxRows) && q.next()) {
    QVariantList row;
    row.reserve(columns);
    for (int c = 0; c < columns; ++c) row.append(q.value(c));
    out.rows.append(std::move(row));
  }
  out.changed = q.numRowsAffected();
  return out;
}

Outcome runPrepared(const QString& sql, std::initializer_list<QVariant> values, int maxRows) {
  // Called only for its effect: it opens or reopens this thread's connection and sets lite before
  // the choice below.
  connection();
  const QVariantList list(values);
  return t_conn.lite ? runLite(sql, list, maxRows) : runQt(sql, list, maxRows);
}

}  // namespace

QVariant scalar(const QString& sql, std::initializer_list<QVariant> values) {
  Outcome o = runPrepared(sql, values, 1);
  // An invalid QVariant means there was no row; on SQLite, a NULL column comes back as a valid
  // null QVariant, so the two cases can be told apart.
  return o.rows.isEmpty() || o.rows.front().isEmpty() ? QVariant() : o.rows.front().front();
}

std::optional<QVariantList> row(const QString& sql, std::initializer_list<QVariant> values) {
  Outcome o = runPrepared(sql, values, 1);
  if (o.rows.isEmpty()) return std::nullopt;
  return std::move(o.rows.front());
}

QList<QVariantList> rows(const QString& sql, std::initializer_list<QVariant> values) {
  return runPrepared(sql, values, -1).rows;
}

// Reads no rows; the count comes from Outcome.changed.
int change(const QString& sql, std::initializer_list<QVariant> values) { return runPrepared(sql, values, 0).changed; }

namespace {

// Transaction control, prepared once on SQLite; PostgreSQL will not prepare it.
void control(const QString& sql) {
  // On SQLite, BEGIN IMMEDIATE, COMMIT and ROLLBACK each stay prepared in the thread's cache.
  if (isPostgres()) run(sql);
  else runPrepared(sql, {}, 0);
}

}  // namespace

QSqlQuery exec(const QString& sql, std::initializer_list<QVariant> values) {
  return exec(sql, QVariantList(values));
}

// Neither prepared nor cached; it runs on this thread's connection.
void run(const QString& sql) {
  QSqlQuery q(connection());
  if (!q.exec(sql)) throw DbError(("statement failed: " + q.lastError().text() + " in: " + sql).toStdString());
}

// Matched on message text: SQLite's "UNIQUE constraint", PostgreSQL's "duplicate key" or its
// SQLSTATE 23505. This relies on the throws here copying the driver's error text into each
// DbError.
bool isUniqueViolation(const DbError& e) {
  const QString m = QString::fromUtf8(e.what());
  return m.contains(QLatin1String("UNIQUE constraint"), Qt::CaseInsensitive) ||
         m.contains(QLatin1String("duplicate key"), Qt::CaseInsensitive) ||
         m.contains(QLatin1String("23505"));
}

Transaction::Transaction() {
  // The connection is per thread, so BEGIN, the statements in between and COMMIT or ROLLBACK must
  // all run on the thread that built the Transaction.
  control(isPostgres() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
}

Transaction::~Transaction() {
  if (done_) return;
  try {
    // Runs only without a commit; any throw is swallowed because a destructor must not throw.
    control(QStringLiteral("ROLLBACK"));
  } catch (...) {
    // The connection is gone; nothing was committed.
  }
}

void Transaction::commit() {
  control(QStringLiteral("COMMIT"));
  // Set only after COMMIT succeeds. A failed COMMIT throws first, and the destructor then rolls
  // back.
  done_ = true;
}

QString nowIso() {
  // UTC times end in Z and carry whole seconds, so stored strings of this form sort in time order.
  return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

QString isoAfterSeconds(qint64 seconds) {
  // Negative seconds give a time in the past.
  return QDateTime::currentDateTimeUtc().addSecs(seconds).toString(Qt::ISODate);
}

}  // namespace db
