#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

enum class Backend { Sqlite, Postgres };
const char* backendName(Backend b);

// The built zelu_server on a free loopback port with a fresh database holding the demo
// data, all accounts sharing `password`. Stopped when destroyed.
class TestServer {
 public:
  static constexpr const char* kPassword = "Demo-Pass-2026";

  explicit TestServer(Backend backend = Backend::Sqlite);
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  int port() const { return port_; }
  QString baseUrl() const;  // http://127.0.0.1:PORT
  const QString& db() const { return db_; }
  QString filesDir() const { return dir_.filePath(QStringLiteral("files")); }

  // Runs `zelu_server <args> --db <this database>` and answers its standard output.
  QString runCommand(const QStringList& args) const;

  void stop();
  static int freePort();

 private:
  QTemporaryDir dir_;
  QString db_;
  std::unique_ptr<QProcess> process_;
  int port_ = 0;
};
