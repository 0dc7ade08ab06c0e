#pragma once

#include <QString>

#include <memory>

// A tiny HTTP server on a free loopback port for replies the real server never gives:
//   /reply?status=N&type=T&body=B  answers status N (200 when absent) with body B of type T;
//   /echo                          answers {"method", "query", "headers", "body", "parts"} as JSON
//                                  (header names in lower case, query values as decoded, parts of
//                                  a multipart form in name order as {name, filename,
//                                  content_type, content});
//   /hang                          accepts the request and never answers until the stub stops.
// Every route takes any method. Stopped when destroyed.
class StubHttpServer {
 public:
  StubHttpServer();
  ~StubHttpServer();
  StubHttpServer(const StubHttpServer&) = delete;
  StubHttpServer& operator=(const StubHttpServer&) = delete;

  int port() const;
  QString baseUrl() const;  // http://127.0.0.1:PORT

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};
