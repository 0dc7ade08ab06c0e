/*
 * Stores uploaded facility images and serves them only to people allowed to see them, either
 * directly or through short-lived signed links. readDocuments checks each uploaded part by its
 * leading bytes and its size. StagedDocuments writes the accepted parts to disk as soon as it is
 * built, and record() later adds one attachments row per file. /attachments/{id} and /link both
 * check access through visibleTo. /link signs "id:expires" with an HMAC-SHA256 key that all
 * processes share through the server_secrets table. The public /download route accepts only an
 * unexpired, correctly signed pair.
 */
#include "Attachments.h"

#include "access/Access.h"
#include "db/Database.h"

#include <sodium.h>

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>

#include <array>
#include <optional>

using http::HttpError;
using http::Reply;
using http::Request;

namespace attachments {
namespace {

// Counted over the non-empty parts before any part is inspected, so a sixth part rejects the whole
// upload.
constexpr int kMaxDocuments = 5;
// 5 MiB is 5,242,880 bytes: a part of exactly that size passes, and one byte more is rejected.
constexpr qsizetype kMaxDocumentBytes = 5 * 1024 * 1024;
// A link made when the clock reads 1000 carries expires=1300 and is accepted through second 1300.
constexpr qint64 kLinkSeconds = 5 * 60;
const QString kNotFound = QStringLiteral("الملف غير موجود.");
const QString kBadLink = QStringLiteral("الرابط غير صالح أو انتهت صلاحيته.");

using Key = std::array<unsigned char, crypto_auth_hmacsha256_KEYBYTES>;

// One key for every server process: the first to start stores it, the others read it.
Key linkKey() {
  // This is only a candidate, used when no process has stored a key yet.
  Key fresh{};
  randombytes_buf(fresh.data(), fresh.size());
  // ON CONFLICT (name) DO NOTHING makes this a no-op once a row exists, so processes starting
  // together do not fail and all end up with the one stored row. The key is kept as hex text.
  db::exec(QStringLiteral("INSERT INTO server_secrets (name, value, created_at) VALUES ('attachment_links', ?, ?) "
                          "ON CONFLICT (name) DO NOTHING"),
           {QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(fresh.data()), fresh.size()).toHex()),
            db::nowIso()});
  // The key is read back rather than taking fresh, because another process may have won the
  // insert.
  const QByteArray stored = QByteArray::fromHex(
      db::scalar(QStringLiteral("SELECT value FROM server_secrets WHERE name = 'attachment_links'")).toByteArray());
  // A valid value decodes to exactly 32 bytes. A missing or altered row decodes to some other
  // length and stops registration here.
  if (stored.size() != static_cast<qsizetype>(fresh.size())) throw std::runtime_error("the link key is damaged");
  Key key{};
  std::copy(stored.begin(), stored.end(), key.begin());
  // The unused candidate is wiped. The returned key is a separate copy.
  sodium_memzero(fresh.data(), fresh.size());
  return key;
}

// These are the exact bytes the MAC covers. For example, id 42 expiring at 1300 gives "42:1300",
// and the colon keeps the id and expiry digits from running together.
QByteArray signedText(qint64 id, qint64 expires) { return QByteArray::number(id) + ':' + QByteArray::number(expires); }

// The result is the HMAC-SHA256 of signedText as 64 lower-case hex characters, the form verify
// expects back in ?sig=.
QString sign(const Key& key, qint64 id, qint64 expires) {
  const QByteArray msg = signedText(id, expires);
  std::array<unsigned char, crypto_auth_hmacsha256_BYTES> mac{};
  crypto_auth_hmacsha256(mac.data(), reinterpret_cast<const unsigned char*>(msg.constData()),
                         static_cast<unsigned long long>(msg.size()), key.data());
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(mac.data()), mac.size()).toHex());
}

// The pattern check means fromHex always produces 32 bytes before libsodium compares them.
// Upper-case hex is accepted too, since it decodes to the same bytes.
bool verify(const Key& key, qint64 id, qint64 expires, const QString& sigHex) {
  static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
  if (!hex.match(sigHex).hasMatch()) return false;
  const QByteArray mac = QByteArray::fromHex(sigHex.toLatin1());
  const QByteArray msg = signedText(id, expires);
  return crypto_auth_hmacsha256_verify(reinterpret_cast<const unsigned char*>(mac.constData()),
                                       reinterpret_cast<const unsigned char*>(msg.constData()),
                                       static_cast<unsigned long long>(msg.size()), key.data()) == 0;
}

// Holds the MIME type and the FileStore storage key of one attachments row. This key names a file
// on disk, not a signing key.
struct Stored {
  QString mime;
  QString key;
};

// The file, for its uploader or an owner or manager of its facility. Anyone else is told
// it does not exist.
Stored visibleTo(qint64 id, qint64 userId) {
  // One query decides both existence and permission. Invited or inactive memberships, and roles
  // other than owner or manager, do not count.
  QSqlQuery q = db::exec(
      QStringLiteral("SELECT a.mime, a.storage_key FROM attachments a WHERE a.id = ? AND (a.owner_user_id = ? OR "
                     "EXISTS (SELECT 1 FROM memberships m WHERE m.facility_id = a.facility_id AND m.user_id = ? "
                     "AND m.is_active = 1 AND m.invited = 0 AND m.role IN ('owner', 'manager')))"),
      {id, userId, userId});
  if (!q.next()) throw HttpError(404, kNotFound);
  return {q.value(0).toString(), q.value(1).toString()};
}

// FileStore::path answers empty for a malformed storage_key, so such a row gets 404 rather than a
// path outside the folder.
Reply serve(const FileStore& store, const Stored& s) {
  const QString path = store.path(s.key);
  if (path.isEmpty()) throw HttpError(404, kNotFound);
  return http::file(path, s.mime);
}

// The Host the client used, when it is a plain host[:port]; else where the connection arrived.
QString hostFor(const Request& r) {
  // The Host header must be a run of letters, digits, dots and hyphens, or a bracketed IPv6
  // literal, with an optional port of up to five digits. "files.local:8443" is used as sent, while
  // an empty header or one containing "/" falls back to localHostPort().
  static const QRegularExpression rx(
      QStringLiteral("^([A-Za-z0-9.-]+|\\[[0-9A-Fa-f:.]+\\])(:[0-9]{1,5})?$"));
  const QString host = r.header("Host").trimmed();
  return rx.match(host).hasMatch() ? host : r.localHostPort();
}

}  // namespace

QString imageMime(const QByteArray& bytes) {
  if (bytes.startsWith(QByteArrayLiteral("\x89PNG\r\n\x1a\n"))) return QStringLiteral("image/png");
  if (bytes.startsWith(QByteArrayLiteral("\xff\xd8\xff"))) return QStringLiteral("image/jpeg");
  return {};
}

// Parts sent under "documents[]" and under "documents" are merged into one list.
QList<Document> readDocuments(const Request& r, http::FieldErrors& errors) {
  const QString field = QStringLiteral("documents");
  QList<http::Upload> parts;
  for (const http::Upload& u : r.uploads(QStringLiteral("documents[]")) + r.uploads(field)) {
    // A file input left empty still sends a part with no name and no bytes.
    if (!u.filename.isEmpty() || !u.content.isEmpty()) parts << u;
  }
  // Exceeding the count yields this single error and an empty list, without checking any part.
  if (parts.size() > kMaxDocuments) {
    errors.add(field, QStringLiteral("الحد الأقصى %1 صور.").arg(kMaxDocuments));
    return {};
  }
  QList<Document> docs;
  // Each bad part adds its own error, while good parts are still collected. The returned list can
  // therefore be non-empty while errors has entries.
  for (const http::Upload& u : parts) {
    // The type is decided only by content. Because the type check comes first, an oversized
    // non-image is reported as not an image.
    const QString mime = imageMime(u.content);
    if (mime.isEmpty()) {
      // Only the last part of a path some browsers send, and never more than a line's worth.
      const QString name = QFileInfo(u.filename).fileName().left(80);
      errors.add(field, QStringLiteral("الملف %1 ليس صورة PNG أو JPEG.").arg(name));
    } else if (u.content.size() > kMaxDocumentBytes) {
      errors.add(field, QStringLiteral("حجم الصورة يجب ألا يزيد عن 5 ميجابايت."));
    } else {
      docs.append({mime, u.content});
    }
  }
  return docs;
}

// Every file is written during construction, in order. If a write throws partway, the
// already-built files_ member is destroyed and removes the files written so far.
StagedDocuments::StagedDocuments(const FileStore& store, const QList<Document>& docs) : files_(store) {
  for (const Document& d : docs) written_.append({files_.write(d.bytes), d.mime, d.bytes.size()});
}

// All rows share one created_at value and the fixed kind 'facility_document'. Each size is the
// byte count taken when the file was written.
void StagedDocuments::record(qint64 ownerUserId, qint64 facilityId) const {
  const QString now = db::nowIso();
  for (const Written& w : written_) {
    db::exec(QStringLiteral("INSERT INTO attachments (owner_user_id, facility_id, kind, mime, size, storage_key, "
                            "created_at) VALUES (?, ?, 'facility_document', ?, ?, ?, ?)"),
             {ownerUserId, facilityId, w.mime, w.size, w.key, now});
  }
}

void registerAttachmentRoutes(http::Router& router, const FileStore& store, const QString& scheme) {
  // The key is read once here and copied into the lambdas, so a changed database row takes effect
  // only after the routes are registered again.
  const Key key = linkKey();
  const QString prefix = router.prefix();

  // The store is captured by reference, so the FileStore must outlive the router.
  router.get(QStringLiteral("/attachments/{id}"), [&store](Request& r) {
    return serve(store, visibleTo(r.id(QStringLiteral("id")), r.caller().userId));
  });

  router.get(QStringLiteral("/attachments/{id}/link"), [key, scheme, prefix](Request& r) {
    const qint64 id = r.id(QStringLiteral("id"));
    // This call is made only for its throw: a caller who cannot see the file gets 404 and no link.
    visibleTo(id, r.caller().userId);
    const qint64 expires = QDateTime::currentSecsSinceEpoch() + kLinkSeconds;
    const QString url = QStringLiteral("%1://%2%3/attachments/%4/download?expires=%5&sig=%6")
                            .arg(scheme, hostFor(r), prefix)
                            .arg(id)
                            .arg(expires)
                            .arg(sign(key, id, expires));
    return Reply{200, QJsonObject{{QStringLiteral("url"), url}}, {}};
  });

  // Public: the signature stands in for the bearer token, for viewers that cannot send one.
  router.get(
      QStringLiteral("/attachments/{id}/download"),
      [&store, key](Request& r) {
        // The id is parsed by hand, and a non-numeric or non-positive id gets the same 403 as a
        // bad signature.
        bool numeric = false;
        const qint64 id = r.param(QStringLiteral("id")).toLongLong(&numeric);
        // A missing or non-numeric expires parses as 0, which is always in the past.
        const qint64 expires = r.query("expires").toLongLong();
        if (!numeric || id <= 0 || expires < QDateTime::currentSecsSinceEpoch() ||
            !verify(key, id, expires, r.query("sig"))) {
          throw HttpError(403, kBadLink);
        }
        // No user check is made here: the signature could only have been issued after visibleTo
        // passed. A row deleted since then answers 404.
        QSqlQuery q = db::exec(QStringLiteral("SELECT mime, storage_key FROM attachments WHERE id = ?"), {id});
        if (!q.next()) throw HttpError(404, kNotFound);
        return serve(store, {q.value(0).toString(), q.value(1).toString()});
      },
      http::Access::Public);

  // The facility's documents, for its owner and managers.
  router.get(QStringLiteral("/provider/{id}/documents"), [](Request& r) {
    // The query is filtered by m.facilityId, and the list carries metadata only. Each file is then
    // fetched through /attachments/{id}.
    const acl::Member m = acl::requireMember(r, r.id(QStringLiteral("id")));
    acl::requireRole(m, {"manager"});
    QSqlQuery q = db::exec(QStringLiteral("SELECT id, kind, mime, size, created_at FROM attachments "
                                          "WHERE facility_id = ? ORDER BY id"),
                           {m.facilityId});
    QJsonArray list;
    while (q.next()) {
      list.append(QJsonObject{{QStringLiteral("id"), q.value(0).toLongLong()},
                              {QStringLiteral("kind"), q.value(1).toString()},
                              {QStringLiteral("mime"), q.value(2).toString()},
                              {QStringLiteral("size"), q.value(3).toLongLong()},
                              {QStringLiteral("created_at"), q.value(4).toString()}});
    }
    return http::ok(list);
  });
}

}  // namespace attachments
