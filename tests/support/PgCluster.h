#pragma once

#include <QString>

// A throwaway PostgreSQL cluster in a temporary folder on a free loopback port, started
// on first use and removed at exit. initdb refuses root, so as root it runs as the
// `postgres` system user, which then owns the folder.
class PgCluster {
 public:
  static PgCluster& instance();

  // True when the PostgreSQL server programs are installed.
  static bool available();

  // A new empty database; answers its postgres:// URL.
  QString createDatabase();

  ~PgCluster();

 private:
  PgCluster();
  QString dir_;
  QString bin_;
  int port_ = 0;
  int counter_ = 0;
};
