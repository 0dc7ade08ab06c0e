/*
 * Runs each test against a fresh SQLite file or a fresh PostgreSQL database holding one table t,
 * with columns for text, 64-bit integers, doubles and booleans and a unique text key. The tests
 * call db::change, db::row, db::rows, db::scalar and db::Transaction directly. They check that
 * values round-trip, that affected-row counts are right, that a rollback follows a unique
 * violation, and that a read after another thread's commit sees the new values.
 */
#include "PgCluster.h"
#include "TestServer.h"
#include "db/Database.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <thread>

// The prepared-statement calls straight against a database in this process, on both backends:
// what goes in comes back, a statement that fails leaves its connection usable, and a statement
// run before never hides another connection's later commit.
class DatabaseTest : public ::testing::TestWithParam<Backend> {
 protected:
  // Skips rather than fails when PostgreSQL is missing, so the SQLite half still runs;
  // db::configure has to happen before the CREATE TABLE below can run.
  void SetUp() override {
    if (GetParam() == Backend::Postgres) {
      if (!PgCluster::available()) GTEST_SKIP() << "PostgreSQL is not installed";
      db::configure(db::DbConfig::parse(PgCluster::instance().createDatabase()));
    } else {
      // The SQLite file lives inside dir_, a QTemporaryDir member that exists before SetUp and is
      // removed with the fixture, so every test starts from an empty file.
      db::configure(db::DbConfig::parse(dir_.filePath(QStringLiteral("t.db"))));
    }
    // In SQLite only an INTEGER PRIMARY KEY column assigns ids by itself; PostgreSQL needs
    // BIGSERIAL for the same, which the later tests rely on when they insert without an id.
    const QString key = GetParam() == Backend::Postgres ? QStringLiteral("BIGSERIAL PRIMARY KEY") : QStringLiteral("INTEGER PRIMARY KEY");
    db::run(QStringLiteral("CREATE TABLE t (id %1, k TEXT UNIQUE, n BIGINT, d DOUBLE PRECISION, b BOOLEAN)").arg(key));
  }

  QTemporaryDir dir_;
};

TEST_P(DatabaseTest, ValuesComeBackAsTheyWent) {
  const struct {
    const char* name;
    QVariant k, n, d;
    bool kNull, nNull;
  } cases[] = {
      {"text and numbers", QStringLiteral("صيدلية"), qint64(1) << 40, 12.5, false, false},
      {"empty text is not null", QString(QLatin1String("")), 0, 0.0, false, false},
      {"null text and typed null number", QString(), QVariant(QMetaType(QMetaType::LongLong)), -1.25, true, true},
  };
  // Ids are given explicitly, so the three cases land on ids 1, 2 and 3, which the queries below
  // on ids 1, 3 and 99 depend on.
  qint64 id = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++id;
    EXPECT_EQ(db::change(QStringLiteral("INSERT INTO t (id, k, n, d, b) VALUES (?, ?, ?, ?, ?)"), {id, c.k, c.n, c.d, true}), 1);
    const auto r = db::row(QStringLiteral("SELECT k, n, d, b FROM t WHERE id = ?"), {id});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ((*r)[0].isNull(), c.kNull);
    if (!c.kNull) {
      EXPECT_EQ((*r)[0].toString(), c.k.toString());
    }
    EXPECT_EQ((*r)[1].isNull(), c.nNull);
    if (!c.nNull) {
      EXPECT_EQ((*r)[1].toLongLong(), c.n.toLongLong());
    }
    EXPECT_DOUBLE_EQ((*r)[2].toDouble(), c.d.toDouble());
    EXPECT_TRUE((*r)[3].toBool());
  }
  EXPECT_EQ(db::rows(QStringLiteral("SELECT id FROM t ORDER BY id")).size(), 3);
  EXPECT_FALSE(db::row(QStringLiteral("SELECT k FROM t WHERE id = ?"), {99}).has_value());
  EXPECT_FALSE(db::scalar(QStringLiteral("SELECT k FROM t WHERE id = ?"), {99}).isValid());
  // A NULL is a row all the same.
  EXPECT_TRUE(db::scalar(QStringLiteral("SELECT k FROM t WHERE id = ?"), {3}).isValid());
  // Case one stored 2^40 = 1099511627776, so RETURNING must give 1099511627777, a value past 32
  // bits on both backends.
  EXPECT_EQ(db::scalar(QStringLiteral("UPDATE t SET n = n + 1 WHERE id = ? RETURNING n"), {1}).toLongLong(), (qint64(1) << 40) + 1);
  // Ids 2 and 3 match id > 1, so change reports two affected rows.
  EXPECT_EQ(db::change(QStringLiteral("UPDATE t SET n = 5 WHERE id > ?"), {1}), 2);
}

// Key a is committed outside any transaction. Inside one, b goes in and then a second a fails on
// the UNIQUE key. The exception leaves the Transaction's scope before commit.
TEST_P(DatabaseTest, FailedStatementLeavesTheConnectionUsable) {
  const QString insert = QStringLiteral("INSERT INTO t (k) VALUES (?)");
  db::change(insert, {QStringLiteral("a")});
  try {
    db::Transaction tx;
    db::change(insert, {QStringLiteral("b")});
    db::change(insert, {QStringLiteral("a")});
    tx.commit();
    FAIL() << "a duplicate went in";
  } catch (const db::DbError& e) {
    EXPECT_TRUE(db::isUniqueViolation(e)) << e.what();
  }
  // The same connection must still take a write after the failed statement and its rollback.
  db::change(insert, {QStringLiteral("c")});
  QStringList keys;
  for (const QVariantList& r : db::rows(QStringLiteral("SELECT k FROM t ORDER BY k"))) keys << r[0].toString();
  EXPECT_EQ(keys, (QStringList{"a", "c"}));  // "b" went with the rollback
}

TEST_P(DatabaseTest, ReadSeesCommitsOfOtherConnections) {
  const QString read = QStringLiteral("SELECT n FROM t WHERE k = ?");
  db::change(QStringLiteral("INSERT INTO t (k, n) VALUES ('x', 1), ('y', 1)"));
  EXPECT_EQ(db::rows(QStringLiteral("SELECT n FROM t")).size(), 2);
  // One row read of a statement that could still step: it must not keep its read open.
  EXPECT_EQ(db::scalar(read, {QStringLiteral("x")}).toLongLong(), 1);
  // The update runs on its own thread and is joined before the reads below, so its commit has
  // happened by then.
  std::thread other([] { db::change(QStringLiteral("UPDATE t SET n = 2")); });
  other.join();
  EXPECT_EQ(db::rows(QStringLiteral("SELECT n FROM t WHERE n = 2")).size(), 2);
  // The same statement text as the read before the update must now give 2, not the 1 it gave
  // earlier.
  EXPECT_EQ(db::scalar(read, {QStringLiteral("x")}).toLongLong(), 2);
}

INSTANTIATE_TEST_SUITE_P(Db, DatabaseTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return std::string(backendName(info.param)); });
