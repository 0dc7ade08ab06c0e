#pragma once

#include "HttpJson.h"
#include "TestServer.h"

#include <gtest/gtest.h>

#include <QJsonArray>

#include <memory>

// Each test gets its own server and database, once on SQLite and once on PostgreSQL.
class ServerTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override { server = std::make_unique<TestServer>(GetParam()); }

  std::unique_ptr<HttpJson> anonymous() const { return std::make_unique<HttpJson>(server->port()); }

  std::unique_ptr<HttpJson> signIn(const QString& email, const QString& password = QString::fromLatin1(TestServer::kPassword)) const {
    auto c = std::make_unique<HttpJson>(server->port());
    const JsonReply r = c->login(email, password);
    EXPECT_EQ(r.status, 200) << email.toStdString() << ": " << r.raw.toStdString();
    return c;
  }

  // The membership of the signed-in user in the named facility.
  static QJsonObject membership(const QJsonObject& user, const QString& providerName) {
    for (const QJsonValue& v : user.value(QStringLiteral("memberships")).toArray())
      if (v[QStringLiteral("provider_name")].toString() == providerName) return v.toObject();
    return {};
  }

  // A facility's id (as text, for paths) among the memberships of the signed-in client.
  static QString facilityId(const HttpJson& client, const char* providerName) {
    const QJsonObject user = client.get(QStringLiteral("/me")).body[QStringLiteral("data")].toObject();
    return QString::number(membership(user, QString::fromUtf8(providerName))[QStringLiteral("provider_id")].toInteger());
  }

  std::unique_ptr<TestServer> server;
};

#define ZELU_BOTH_BACKENDS(Suite)                                                               \
  INSTANTIATE_TEST_SUITE_P(Db, Suite, ::testing::Values(Backend::Sqlite, Backend::Postgres), \
                           [](const auto& info) { return std::string(backendName(info.param)); })

inline std::string str(const QJsonValue& v) { return v.toString().toStdString(); }
