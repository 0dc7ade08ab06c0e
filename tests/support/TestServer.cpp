/*
 * Starts the built zelu_server as a child process against a fresh database: SQLite in the
 * temporary folder, or a new database on the shared PgCluster. The demo data is seeded first
 * through the same binary. The server starts on port 0 and its real port is read from its standard
 * output. stop() terminates the process and is also called by the destructor; once process_ is
 * reset, further calls return at once.
 */
#include "TestServer.h"

#include "PgCluster.h"

#include <QRegularExpression>
#include <QTcpServer>

#include <stdexcept>

const char* backendName(Backend b) { return b == Backend::Sqlite ? "SQLite" : "PostgreSQL"; }

// Listening on port 0 lets the system choose a port. The listener closes when s goes out of scope,
// so the port is only free at the moment it was read.
int TestServer::freePort() {
  QTcpServer s;
  if (!s.listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("no free port");
  return s.serverPort();
}

TestServer::TestServer(Backend backend) {
  if (!dir_.isValid()) throw std::runtime_error("cannot make a temporary folder");
  db_ = backend == Backend::Sqlite ? dir_.filePath(QStringLiteral("test.db")) : PgCluster::instance().createDatabase();
  // Seeding runs before serve and gives every demo account the kPassword password.
  runCommand({QStringLiteral("seed-demo"), QStringLiteral("--password"), QString::fromLatin1(kPassword)});

  process_ = std::make_unique<QProcess>();
  process_->setProcessChannelMode(QProcess::SeparateChannels);
  // Standard error goes to server.log; standard output stays on the pipe so the listening line can
  // be read.
  process_->setStandardErrorFile(dir_.filePath(QStringLiteral("server.log")));
  process_->start(QStringLiteral(ZELU_SERVER_BIN),
                  {QStringLiteral("serve"), QStringLiteral("--db"), db_, QStringLiteral("--port"), QStringLiteral("0"),
                   QStringLiteral("--files"), filesDir()});
  static const QRegularExpression rx(QStringLiteral("listening on https?://[^:]+:(\\d+)"));
  QByteArray seen;
  while (port_ == 0) {
    if (!process_->waitForReadyRead(30000)) {
      throw std::runtime_error("zelu_server did not start: " + seen.toStdString());
    }
    seen += process_->readAllStandardOutput();
    const auto m = rx.match(QString::fromUtf8(seen));
    if (m.hasMatch()) port_ = m.captured(1).toInt();
  }
}

TestServer::~TestServer() { stop(); }

void TestServer::stop() {
  if (!process_) return;
  process_->terminate();
  // Asks the process to end first and kills it only if it has not exited within 10 seconds.
  if (!process_->waitForFinished(10000)) {
    process_->kill();
    process_->waitForFinished(5000);
  }
  process_.reset();
}

QString TestServer::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

QString TestServer::runCommand(const QStringList& args) const {
  QProcess p;
  p.start(QStringLiteral(ZELU_SERVER_BIN), args + QStringList{QStringLiteral("--db"), db_});
  // A nonzero exit or a wait that ends without the process finishing throws with the command's
  // standard error.
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    throw std::runtime_error("zelu_server " + args.join(QLatin1Char(' ')).toStdString() + " failed: " +
                             p.readAllStandardError().toStdString());
  }
  return QString::fromUtf8(p.readAllStandardOutput());
}
