#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <optional>
#include <stdexcept>

namespace db {

// Where the data lives: a SQLite file path, or a postgres:// URL.
struct DbConfig {
  enum class Kind { Sqlite, Postgres };
  Kind kind = Kind::Sqlite;
  QString path;  // SQLite file
  QString host;
  int port = 5432;
  QString name;
  QString user;
  QString password;

  static DbConfig parse(const QString& spec);
  // For logs and messages: never shows the password.
  QString display() const;
};

class DbError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Process-wide choice of database; every thread then opens its own connection on first use.
void configure(const DbConfig& config);
const DbConfig& config();
bool isPostgres();
QSqlDatabase connection();

// Prepares, binds the values in order to `?` placeholders and runs one statement.
// Throws DbError when the statement fails.
QSqlQuery exec(const QString& sql, std::initializer_list<QVariant> values = {});
QSqlQuery exec(const QString& sql, const QVariantList& values);

// Runs one statement as it stands, without preparing it: transaction control and DDL,
// which PostgreSQL will not prepare.
void run(const QString& sql);

// The calls below run statements prepared once per connection and read their whole result
// before they return; use them for the short statements of hot paths (a prepared statement is
// not parsed again).

// The first column of the first row, or an invalid QVariant when there is no row.
QVariant scalar(const QString& sql, std::initializer_list<QVariant> values = {});
// The first row's columns, or nothing when there is no row.
std::optional<QVariantList> row(const QString& sql, std::initializer_list<QVariant> values = {});
// Every row's columns.
QList<QVariantList> rows(const QString& sql, std::initializer_list<QVariant> values = {});
// A statement that changes rows; answers how many it changed.
int change(const QString& sql, std::initializer_list<QVariant> values = {});

// True when the failure was a UNIQUE constraint.
bool isUniqueViolation(const DbError& e);

// A write transaction; rolls back unless commit() ran. On SQLite it takes the write lock at
// once (BEGIN IMMEDIATE), so two writers wait on the busy timeout instead of failing.
class Transaction {
 public:
  Transaction();
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  bool done_ = false;
};

// UTC now as ISO-8601 with seconds, the one form in which times are stored.
QString nowIso();
QString isoAfterSeconds(qint64 seconds);

}  // namespace db
