/*
 * Applies the SQL scripts bundled under the ":/migrations" resource folder that are not yet
 * recorded in the schema_migrations table, in file-name order. statements() splits each script and
 * dialect() rewrites it for the active database. Each script runs in its own transaction that also
 * inserts its version row. On PostgreSQL, a fixed advisory lock is held around the whole run and
 * released whether the run succeeds or throws.
 */
#include "Migrations.h"

#include "Database.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace db {
namespace {

// The few spots where SQLite and PostgreSQL spell a thing differently.
QString dialect(QString sql) {
  // Scripts write {{PK}} wherever an auto-incrementing integer key is needed, so one script serves
  // both databases.
  sql.replace(QLatin1String("{{PK}}"), isPostgres() ? QLatin1String("BIGSERIAL PRIMARY KEY")
                                                    : QLatin1String("INTEGER PRIMARY KEY AUTOINCREMENT"));
  return sql;
}

// For example, the lines "CREATE TABLE a (", "  x INT", ");" become the single statement "CREATE
// TABLE a (\n  x INT\n)" with the semicolon chopped off. Text left over after the last semicolon
// is still returned as a final statement.
QStringList statements(const QString& script) {
  QStringList out;
  // Statements end with a semicolon at the end of a line; comments are whole lines.
  QString current;
  for (const QString& line : script.split(QLatin1Char('\n'))) {
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1String("--")) || t.isEmpty()) continue;
    current += line + QLatin1Char('\n');
    if (t.endsWith(QLatin1Char(';'))) {
      out << current.trimmed().chopped(1);
      current.clear();
    }
  }
  if (!current.trimmed().isEmpty()) out << current.trimmed();
  return out;
}

}  // namespace

QStringList migrate() {
  if (isPostgres()) exec(QStringLiteral("SELECT pg_advisory_lock(7715001)"));
  QStringList applied;
  try {
    run(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_migrations ("
                        "version TEXT PRIMARY KEY, applied_at TEXT NOT NULL)"));
    QSet<QString> done;
    {
      QSqlQuery q = exec(QStringLiteral("SELECT version FROM schema_migrations"));
      while (q.next()) done.insert(q.value(0).toString());
    }
    QDir dir(QStringLiteral(":/migrations"));
    QStringList files = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
      // The version is the file name up to its first dot, so "0003_items.sql" is recorded as
      // "0003_items".
      const QString version = file.section(QLatin1Char('.'), 0, 0);
      if (done.contains(version)) continue;
      QFile f(dir.filePath(file));
      if (!f.open(QIODevice::ReadOnly)) throw DbError(("cannot read migration " + file).toStdString());
      const QString script = dialect(QString::fromUtf8(f.readAll()));
      // The version row is inserted inside the same transaction as the script's statements, so a
      // migration counts as done only once commit() is reached.
      Transaction tx;
      for (const QString& stmt : statements(script)) run(stmt);
      exec(QStringLiteral("INSERT INTO schema_migrations (version, applied_at) VALUES (?, ?)"),
           {version, nowIso()});
      tx.commit();
      applied << version;
    }
  } catch (...) {
    if (isPostgres()) exec(QStringLiteral("SELECT pg_advisory_unlock(7715001)"));
    throw;
  }
  if (isPostgres()) exec(QStringLiteral("SELECT pg_advisory_unlock(7715001)"));
  return applied;
}

}  // namespace db
