#pragma once

#include "FileStore.h"
#include "http/Router.h"

#include <QList>

namespace attachments {

// An uploaded image that passed the checks; `bytes` refers to the request's buffer.
struct Document {
  QString mime;
  QByteArray bytes;
};

// "image/png" or "image/jpeg" when the bytes begin like one, else empty. The sent name and
// type are never trusted.
QString imageMime(const QByteArray& bytes);

// The "documents[]" parts of a multipart request: at most five PNG or JPEG images of at most
// 5 MiB each. Problems go under "documents".
QList<Document> readDocuments(const http::Request& r, http::FieldErrors& errors);

// Writes the documents' files ahead of the transaction (removed again unless keep() runs after
// the commit), then records them inside it.
class StagedDocuments {
 public:
  StagedDocuments(const FileStore& store, const QList<Document>& docs);
  void record(qint64 ownerUserId, qint64 facilityId) const;
  void keep() { files_.keep(); }

 private:
  struct Written {
    QString key;
    QString mime;
    qint64 size;
  };
  StagedFiles files_;
  QList<Written> written_;
};

// GET /attachments/{id}, its signed link and download, and a facility's documents.
// `scheme` is http or https, as the server was started. Reads or makes the link-signing key in
// the database, so call it after migrating.
void registerAttachmentRoutes(http::Router& router, const FileStore& store, const QString& scheme);

}  // namespace attachments
