#pragma once

#include <QString>

namespace seed {

struct DemoAccount {
  QString email;
  QString name;
  QString what;  // role and facility, for the printout
};

// Fills an empty database with the demo facilities and accounts, all with one password.
// Returns false, changing nothing, when the database already has users.
bool seedDemo(const QString& password);
QList<DemoAccount> demoAccounts();

}  // namespace seed
