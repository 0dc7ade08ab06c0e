// zelu_server: the platform server. serve | migrate | seed-demo | outbox
#include "db/Database.h"
#include "db/Migrations.h"
#include "http/Router.h"
#include "modules/access/Access.h"
#include "modules/attachments/Attachments.h"
#include "modules/attachments/FileStore.h"
#include "modules/auth/AuthModule.h"
#include "modules/auth/LoginThrottle.h"
#include "modules/auth/Secrets.h"
#include "modules/common/RateLimiter.h"
#include "modules/items/Items.h"
#include "modules/providers/ProvidersModule.h"
#include "modules/regions/RegionsModule.h"
#include "modules/registration/RegistrationModule.h"
#include "modules/sales/Sales.h"
#include "seed/DemoSeed.h"

#include <httplib.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <memory>
#include <pthread.h>
#include <thread>

namespace {

// One stdout stream is shared by every command and created on first use.
QTextStream& out() {
  static QTextStream s(stdout);
  return s;
}

// Uploaded files: --files, else beside the SQLite file, else ./zelu-files.
QString filesDir(const QCommandLineParser& args) {
  // For SQLite the folder sits beside the database file, so "zelu.db" gives "zelu.db.files".
  const QString given = args.value(QStringLiteral("files"));
  if (!given.isEmpty()) return given;
  if (db::isPostgres()) return QStringLiteral("zelu-files");
  return db::config().path + QStringLiteral(".files");
}

int serve(const QCommandLineParser& args) {
  const QString cert = args.value(QStringLiteral("cert"));
  const QString key = args.value(QStringLiteral("key"));
  // Exactly one of the two given exits with 2; neither given serves plain HTTP.
  if (cert.isEmpty() != key.isEmpty()) {
    std::fprintf(stderr, "--cert and --key go together\n");
    return 2;
  }
  // Migrations finish before anything binds, so every route sees the current schema. A failure
  // throws up to main, which exits with 1.
  const QStringList applied = db::migrate();
  if (!applied.isEmpty()) std::fprintf(stderr, "migrated: %s\n", qPrintable(applied.join(QLatin1Char(' '))));

  std::unique_ptr<httplib::Server> server;
  if (cert.isEmpty()) {
    server = std::make_unique<httplib::Server>();
  } else {
    auto ssl = std::make_unique<httplib::SSLServer>(QFile::encodeName(cert).constData(),
                                                    QFile::encodeName(key).constData());
    if (!ssl->is_valid()) {
      std::fprintf(stderr, "cannot load the certificate or key\n");
      return 2;
    }
    server = std::move(ssl);
  }
  // A reply goes out as headers then body; without this, a kept-alive connection waits on the
  // peer's delayed acknowledgement (tens of milliseconds) before the body leaves.
  server->set_tcp_nodelay(true);
  // A missing or non-numeric value parses as 0 and leaves cpp-httplib's default task queue in
  // place.
  const int threads = args.value(QStringLiteral("threads")).toInt();
  if (threads > 0) server->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };

  // These objects live for all of serve, which returns only after listening stops.
  const FileStore files(filesDir(args));
  LoginThrottle throttle;
  // Registration is public and costly (a password hash, files on disk): ten an hour per client.
  RateLimiter registrations(10, std::chrono::hours(1));
  http::Router router(*server);
  // Routes registered with the default Access::SignedIn go through this before their handler runs.
  router.setAuthenticator(acl::authenticate);
  router.get(QStringLiteral("/health"), [](http::Request&) { return http::ok(QStringLiteral("ok")); },
             http::Access::Public);
  registerAuthRoutes(router, throttle);
  registerRegionRoutes(router);
  registerProviderRoutes(router);
  // Attachment routes receive the scheme in use, which depends on whether TLS was configured.
  attachments::registerAttachmentRoutes(router, files, cert.isEmpty() ? QStringLiteral("http") : QStringLiteral("https"));
  registerRegistrationRoutes(router, files, registrations);
  registerItemRoutes(router);
  registerSaleRoutes(router);

  const QString host = args.value(QStringLiteral("host"));
  int port = args.value(QStringLiteral("port")).toInt();
  const std::string h = host.toStdString();
  // With port 0 the system picks a free port and bind_to_any_port returns it. A failed bind leaves
  // port at zero or below, which the check below reports.
  if (port == 0) {
    port = server->bind_to_any_port(h);
  } else if (!server->bind_to_port(h, port)) {
    port = -1;
  }
  if (port <= 0) {
    std::fprintf(stderr, "cannot listen on %s:%s\n", qPrintable(host), qPrintable(args.value(QStringLiteral("port"))));
    return 1;
  }

  // SIGINT/SIGTERM stop the server cleanly; they were blocked before any thread started.
  std::thread stopper([&server] {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    int sig = 0;
    // sigwait receives SIGINT and SIGTERM only because main blocked them before any thread
    // started, so every thread inherits the mask and none runs a default handler.
    sigwait(&set, &sig);
    // stop() makes listen_after_bind return, and serve then returns 0.
    server->stop();
  });
  stopper.detach();

  out() << "zelu_server listening on " << (cert.isEmpty() ? "http" : "https") << "://" << host << ':' << port
        << " (database " << db::config().display() << ")" << Qt::endl;
  // Blocks serving requests until the stopper thread calls stop().
  server->listen_after_bind();
  return 0;
}

// Migrates first so seeding finds its tables. seed::seedDemo returning false means data already
// exists, which is reported and still exits with 0.
int seedDemo(const QCommandLineParser& args) {
  db::migrate();
  QString password = args.value(QStringLiteral("password"));
  const bool generated = password.isEmpty();
  // A generated password is printed at the end, since no one else knows it. A password passed on
  // the command line shorter than 8 characters exits with 2.
  if (generated) password = secrets::randomToken().left(12);
  if (password.size() < 8) {
    std::fprintf(stderr, "the demo password needs at least 8 characters\n");
    return 2;
  }
  if (!seed::seedDemo(password)) {
    out() << "the database already has data; nothing seeded" << Qt::endl;
    return 0;
  }
  out() << "demo data seeded. Accounts:" << Qt::endl;
  for (const auto& a : seed::demoAccounts()) out() << "  " << a.email << "  " << a.name << "  — " << a.what << Qt::endl;
  if (generated) out() << "password for every demo account: " << password << Qt::endl;
  return 0;
}

// Prints every outbox row in id order as a plain mail-like block; an empty table prints a single
// notice.
int outbox() {
  db::migrate();
  QSqlQuery q = db::exec(QStringLiteral("SELECT created_at, to_email, subject, body FROM outbox ORDER BY id"));
  int n = 0;
  while (q.next()) {
    out() << "--- " << q.value(0).toString() << Qt::endl
          << "To: " << q.value(1).toString() << Qt::endl
          << "Subject: " << q.value(2).toString() << Qt::endl
          << Qt::endl
          << q.value(3).toString() << Qt::endl;
    ++n;
  }
  if (n == 0) out() << "the outbox is empty" << Qt::endl;
  return 0;
}

}  // namespace

// The signals are blocked before QCoreApplication or any server thread exists, so all later
// threads inherit the mask and serve's stopper thread can sigwait for them.
int main(int argc, char** argv) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);

  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("zelu_server"));
  QCommandLineParser p;
  p.setApplicationDescription(QStringLiteral("Zelu platform server"));
  p.addHelpOption();
  p.addPositionalArgument(QStringLiteral("command"), QStringLiteral("serve | migrate | seed-demo | outbox"));
  p.addOption({QStringLiteral("db"), QStringLiteral("SQLite file or postgres:// URL"), QStringLiteral("db"),
               QStringLiteral("zelu.db")});
  p.addOption({QStringLiteral("host"), QStringLiteral("Address to listen on"), QStringLiteral("host"),
               QStringLiteral("127.0.0.1")});
  p.addOption({QStringLiteral("port"), QStringLiteral("Port (0 picks a free one)"), QStringLiteral("port"),
               QStringLiteral("8000")});
  p.addOption({QStringLiteral("cert"), QStringLiteral("TLS certificate (PEM) for HTTPS"), QStringLiteral("file")});
  p.addOption({QStringLiteral("key"), QStringLiteral("TLS private key (PEM) for HTTPS"), QStringLiteral("file")});
  p.addOption({QStringLiteral("files"),
               QStringLiteral("serve: folder for uploaded files (default: beside the SQLite file, or ./zelu-files)"),
               QStringLiteral("dir")});
  p.addOption({QStringLiteral("threads"), QStringLiteral("Worker threads"), QStringLiteral("n"), QStringLiteral("0")});
  p.addOption({QStringLiteral("password"), QStringLiteral("seed-demo: password of the demo accounts"),
               QStringLiteral("password")});
  p.process(app);

  const QStringList pos = p.positionalArguments();
  // Anything other than exactly one positional command shows help and exits with 2.
  if (pos.size() != 1) p.showHelp(2);
  const QString command = pos.first();
  // Secrets and the database configuration are set up before any command runs. A std::exception
  // from any command is printed and exits with 1.
  try {
    secrets::init();
    db::configure(db::DbConfig::parse(p.value(QStringLiteral("db"))));
    if (command == QLatin1String("serve")) return serve(p);
    if (command == QLatin1String("migrate")) {
      const QStringList applied = db::migrate();
      out() << (applied.isEmpty() ? QStringLiteral("up to date") : QStringLiteral("applied ") + applied.join(u' '))
            << Qt::endl;
      return 0;
    }
    if (command == QLatin1String("seed-demo")) return seedDemo(p);
    if (command == QLatin1String("outbox")) return outbox();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zelu_server: %s\n", e.what());
    return 1;
  }
  // A single positional that matches no command exits with 2.
  std::fprintf(stderr, "unknown command: %s\n", qPrintable(command));
  return 2;
}
