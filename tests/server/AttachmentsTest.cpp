/*
 * Checks who may fetch a pharmacy's uploaded document and how signed download links are checked.
 * storedLinkKey reads the server's link key straight from its database, and signature recomputes a
 * link's HMAC-SHA256 with that key, so the test can build links the way the server does. The
 * fixture registers a new pharmacy with one PNG document, signs its owner in and records the
 * document id. The tests check that only that owner can read it while other accounts get the same
 * 404 as for a missing id. They also check that a signed link works without a token and is refused
 * once changed or expired.
 */
#include "Forms.h"
#include "ServerFixture.h"
#include "db/Database.h"

#include <sodium.h>

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>

namespace {

// The link key as the server stored it, read straight from its database.
QByteArray storedLinkKey(const QString& database) {
  // The same connection string the server uses tells whether to open SQLite or PostgreSQL.
  const db::DbConfig c = db::DbConfig::parse(database);
  const QString name = QStringLiteral("peek");
  QByteArray key;
  {
    QSqlDatabase d = QSqlDatabase::addDatabase(
        c.kind == db::DbConfig::Kind::Sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), name);
    if (c.kind == db::DbConfig::Kind::Sqlite) {
      d.setDatabaseName(c.path);
    } else {
      d.setHostName(c.host);
      d.setPort(c.port);
      d.setDatabaseName(c.name);
      d.setUserName(c.user);
    }
    // If the database does not open, the key stays empty, and the size assertion in the link test
    // then fails.
    if (d.open()) {
      QSqlQuery q(QStringLiteral("SELECT value FROM server_secrets WHERE name = 'attachment_links'"), d);
      // The secret is stored as hex and decoded back to raw bytes.
      if (q.next()) key = QByteArray::fromHex(q.value(0).toByteArray());
    }
    d.close();
  }
  // The QSqlDatabase handle is destroyed at the end of the inner block, before the named
  // connection is removed, as Qt requires.
  QSqlDatabase::removeDatabase(name);
  return key;
}

QString signature(const QByteArray& key, qint64 id, qint64 expires) {
  // The signed message is the id and the expiry joined by a colon: id 7 with expiry 100 gives
  // "7:100".
  const QByteArray msg = QByteArray::number(id) + ':' + QByteArray::number(expires);
  unsigned char mac[crypto_auth_hmacsha256_BYTES];
  // libsodium reads crypto_auth_hmacsha256_KEYBYTES bytes from key, which is why the caller
  // asserts the key length before calling this.
  crypto_auth_hmacsha256(mac, reinterpret_cast<const unsigned char*>(msg.constData()), msg.size(),
                         reinterpret_cast<const unsigned char*>(key.constData()));
  // The 32-byte MAC becomes 64 lowercase hex characters.
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(mac), sizeof mac).toHex());
}

}  // namespace

class AttachmentAccess : public ServerTest {
 protected:
  // A new pharmacy registered with one document; its owner signed in.
  void SetUp() override {
    ServerTest::SetUp();
    png = imageBytes("PNG", 7);
    Form form = validRegistration(QStringLiteral("docs.owner@example.com"));
    form.files = {document(QStringLiteral("license.png"), png)};
    const JsonReply r = anonymous()->postMultipart(QStringLiteral("/provider-registrations"), form.parts());
    ASSERT_EQ(r.status, 201) << r.raw.toStdString();
    owner = signIn(QStringLiteral("docs.owner@example.com"), QStringLiteral("  Secret-Pass-9"));
    const QJsonArray ms = owner->get(QStringLiteral("/me")).body[QStringLiteral("data")][QStringLiteral("memberships")].toArray();
    // The new owner belongs to exactly one facility, the one just registered.
    ASSERT_EQ(ms.size(), 1);
    const qint64 fid = ms[0][QStringLiteral("provider_id")].toInteger();
    const QJsonArray docs = owner->get(QStringLiteral("/provider/%1/documents").arg(fid)).body[QStringLiteral("data")].toArray();
    ASSERT_EQ(docs.size(), 1);
    id = docs[0][QStringLiteral("id")].toInteger();
  }

  // The path under /api and the query of a download link.
  static QString apiPath(const QUrl& url) { return url.path().mid(4) + QLatin1Char('?') + url.query(QUrl::FullyEncoded); }

  QByteArray png;
  std::unique_ptr<HttpJson> owner;
  qint64 id = 0;
};
ZELU_BOTH_BACKENDS(AttachmentAccess);

TEST_P(AttachmentAccess, OnlyItsOwnerSeesTheFileOthersAreToldItDoesNotExist) {
  const QString path = QStringLiteral("/attachments/%1").arg(id);
  const JsonReply mine = owner->get(path);
  ASSERT_EQ(mine.status, 200);
  EXPECT_EQ(mine.contentType, QStringLiteral("image/png"));
  EXPECT_EQ(mine.raw, png);

  // Neither another pharmacy's owner nor a patient may see the file. Each gets a body identical to
  // that of an id that does not exist, so a refusal does not show that the file exists.
  for (const char* email : {"owner@example.com", "patient@example.com"}) {
    auto other = signIn(QString::fromLatin1(email));
    const JsonReply theirs = other->get(path);
    const JsonReply missing = other->get(QStringLiteral("/attachments/%1").arg(id + 1000));
    EXPECT_EQ(theirs.status, 404) << email;
    EXPECT_EQ(theirs.raw, missing.raw) << email;
    EXPECT_EQ(other->get(path + QStringLiteral("/link")).status, 404) << email;
  }
  // Without a token the answer is 401, not 404.
  EXPECT_EQ(anonymous()->get(path).status, 401);
}

TEST_P(AttachmentAccess, SignedLinkWorksWithoutATokenUntilTamperedWithOrExpired) {
  const JsonReply link = owner->get(QStringLiteral("/attachments/%1/link").arg(id));
  ASSERT_EQ(link.status, 200) << link.raw.toStdString();
  const QUrl url(link.body[QStringLiteral("url")].toString());
  EXPECT_TRUE(url.toString().startsWith(server->baseUrl() + QStringLiteral("/api/attachments/%1/download?").arg(id)))
      << url.toString().toStdString();

  auto anon = anonymous();
  const JsonReply ok = anon->get(apiPath(url));
  ASSERT_EQ(ok.status, 200) << ok.raw.toStdString();
  EXPECT_EQ(ok.contentType, QStringLiteral("image/png"));
  EXPECT_EQ(ok.raw, png);

  const QUrlQuery query(url);
  const QString sig = query.queryItemValue(QStringLiteral("sig"));
  const qint64 expires = query.queryItemValue(QStringLiteral("expires")).toLongLong();
  const auto linkTo = [&](qint64 forId, qint64 until, const QString& s) {
    return QStringLiteral("/attachments/%1/download?expires=%2&sig=%3").arg(forId).arg(until).arg(s);
  };
  QString flipped = sig;
  // Changing the first hex character always gives a different signature.
  flipped[0] = flipped[0] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
  const QByteArray key = storedLinkKey(server->db());
  ASSERT_EQ(key.size(), crypto_auth_hmacsha256_KEYBYTES);
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  // Signed as the server signs: accepted while valid, so the expired one fails only for its age.
  ASSERT_EQ(anon->get(linkTo(id, now + 60, signature(key, id, now + 60))).status, 200);

  struct Case {
    const char* what;
    QString path;
  };
  // Each link keeps every part valid but one: the signature, the expiry, the file id, a missing
  // signature, or an expiry one second in the past.
  const Case refused[] = {
      {"signature changed", linkTo(id, expires, flipped)},
      {"later expiry", linkTo(id, expires + 3600, sig)},
      {"another file", linkTo(id + 1, expires, sig)},
      {"no signature", QStringLiteral("/attachments/%1/download?expires=%2").arg(id).arg(expires)},
      {"expired", linkTo(id, now - 1, signature(key, id, now - 1))},
  };
  for (const Case& c : refused) {
    const JsonReply r = anon->get(c.path);
    EXPECT_EQ(r.status, 403) << c.what;
    EXPECT_EQ(str(r.body[QStringLiteral("message")]), "الرابط غير صالح أو انتهت صلاحيته.") << c.what;
    // A refused link must not carry the file's bytes.
    EXPECT_NE(r.raw, png) << c.what;
  }
}
