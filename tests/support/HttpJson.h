#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

// A small synchronous JSON client for server tests and benchmarks; paths are under /api.
struct JsonReply {
  int status = 0;  // 0: no reply
  QJsonObject body;
  QByteArray raw;
  QString contentType;
};

// One part of a multipart/form-data body; a filename makes it a file.
struct FormPart {
  QString name;
  QByteArray content;
  QString filename = {};
  QString contentType = {};
};

class HttpJson {
 public:
  explicit HttpJson(int port);
  ~HttpJson();
  HttpJson(const HttpJson&) = delete;
  HttpJson& operator=(const HttpJson&) = delete;

  void setToken(const QString& token) { token_ = token; }
  // Reuses the connection between requests, as the program's network access does.
  void setKeepAlive(bool on);
  const QString& token() const { return token_; }

  JsonReply get(const QString& path) const;
  JsonReply post(const QString& path, const QJsonObject& body = {}) const;
  JsonReply postRaw(const QString& path, const QByteArray& body, const char* contentType) const;
  JsonReply patch(const QString& path, const QJsonObject& body) const;
  JsonReply postMultipart(const QString& path, const QList<FormPart>& parts) const;
  JsonReply del(const QString& path, const QJsonObject& body = {}) const;

  // Signs in and keeps the token; answers the whole reply.
  JsonReply login(const QString& email, const QString& password);

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
  QString token_;
};
