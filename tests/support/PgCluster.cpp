#include "PgCluster.h"

#include "TestServer.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <stdexcept>
#include <unistd.h>

namespace {

// Version folders under /usr/lib/postgresql are walked from the last name to the first, and the
// first one holding initdb wins. Otherwise it falls back to initdb found on PATH. An empty result
// means nothing was found, which available() reports as false.
QString findBin() {
  QDir base(QStringLiteral("/usr/lib/postgresql"));
  QStringList versions = base.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  for (auto it = versions.rbegin(); it != versions.rend(); ++it) {
    const QString bin = base.filePath(*it + QStringLiteral("/bin"));
    if (QFile::exists(bin + QStringLiteral("/initdb"))) return bin;
  }
  const QString initdb = QStandardPaths::findExecutable(QStringLiteral("initdb"));
  return initdb.isEmpty() ? QString() : QFileInfo(initdb).absolutePath();
}

// Runs a program, as the postgres user when we are root.
void runAs(const QString& program, const QStringList& args) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  if (::geteuid() == 0) {
    p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                                   QStringLiteral("--"), program} + args);
  } else {
    p.start(program, args);
  }
  // Taking longer than 120 seconds, crashing or exiting nonzero all count as failure, and the
  // thrown message includes the command line and its output.
  if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    throw std::runtime_error(("failed: " + program + QLatin1Char(' ') + args.join(QLatin1Char(' ')) +
                              QStringLiteral("\n") + QString::fromLocal8Bit(p.readAll()))
                                 .toStdString());
  }
}

}  // namespace

bool PgCluster::available() { return !findBin().isEmpty(); }

PgCluster& PgCluster::instance() {
  static PgCluster cluster;
  return cluster;
}

PgCluster::PgCluster() {
  bin_ = findBin();
  if (bin_.isEmpty()) throw std::runtime_error("PostgreSQL server programs not found (run scripts/setup)");
  // mkdtemp overwrites the XXXXXX in tmpl's own buffer, so tmpl holds the created path afterwards.
  QByteArray tmpl = QDir::temp().filePath(QStringLiteral("zelu-pg-XXXXXX")).toLocal8Bit();
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary folder");
  dir_ = QString::fromLocal8Bit(tmpl);
  if (::geteuid() == 0) {
    // As root, the folder is handed to postgres so that initdb, run through runuser, can create
    // data and log inside it.
    QProcess::execute(QStringLiteral("chown"), {QStringLiteral("postgres:postgres"), dir_});
  }
  // freePort releases the port before returning, so it is only free at the moment it was checked,
  // not reserved for pg_ctl.
  port_ = TestServer::freePort();
  // Trust authentication for user zelu lets createdb and the server's clients connect without a
  // password. --no-sync skips flushing the new cluster to disk.
  runAs(bin_ + QStringLiteral("/initdb"),
        {QStringLiteral("-D"), dir_ + QStringLiteral("/data"), QStringLiteral("-U"), QStringLiteral("zelu"),
         QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
         QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync")});
  // -w makes pg_ctl wait until the server accepts connections. -k puts the Unix socket in the
  // temporary folder, and fsync is off.
  runAs(bin_ + QStringLiteral("/pg_ctl"),
        {QStringLiteral("-D"), dir_ + QStringLiteral("/data"), QStringLiteral("-l"), dir_ + QStringLiteral("/log"),
         QStringLiteral("-w"), QStringLiteral("-o"),
         QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200")
             .arg(port_)
             .arg(dir_),
         QStringLiteral("start")});
}

PgCluster::~PgCluster() {
  // A failed stop is swallowed so the destructor cannot throw, and the folder is removed either
  // way.
  try {
    runAs(bin_ + QStringLiteral("/pg_ctl"), {QStringLiteral("-D"), dir_ + QStringLiteral("/data"),
                                             QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("stop")});
  } catch (...) {
  }
  QDir(dir_).removeRecursively();
}

QString PgCluster::createDatabase() {
  // The name combines the process id and a per-cluster counter. For example, the third call in
  // process 4321 gives zelu_test_4321_3, so names never repeat within one cluster.
  const QString name = QStringLiteral("zelu_test_%1_%2").arg(::getpid()).arg(++counter_);
  runAs(bin_ + QStringLiteral("/createdb"), {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                                             QString::number(port_), QStringLiteral("-U"), QStringLiteral("zelu"), name});
  return QStringLiteral("postgres://zelu@127.0.0.1:%1/%2").arg(port_).arg(name);
}
