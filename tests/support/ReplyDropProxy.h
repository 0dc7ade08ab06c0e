#pragma once

// A TCP proxy on a free loopback port in front of a server. While `dropping` is set, whatever
// the server answers is thrown away and the client's connection is cut: the server did the
// work, the client never learns it. Runs on the test's event loop. Header only.

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <stdexcept>

class ReplyDropProxy {
 public:
  explicit ReplyDropProxy(quint16 upstreamPort) : upstreamPort_(upstreamPort) {
    if (!server_.listen(QHostAddress::LocalHost)) throw std::runtime_error("proxy could not listen");
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
      while (QTcpSocket* client = server_.nextPendingConnection()) bridge(client);
    });
  }

  quint16 port() const { return server_.serverPort(); }
  bool dropping = false;
  int dropped = 0;

 private:
  void bridge(QTcpSocket* client) {
    auto* upstream = new QTcpSocket(client);
    upstream->connectToHost(QHostAddress::LocalHost, upstreamPort_);
    QPointer<QTcpSocket> c(client), u(upstream);
    // Bytes that arrive before the upstream connection is up wait in the client's buffer.
    const auto forward = [c, u] {
      if (c && u && u->state() == QAbstractSocket::ConnectedState) u->write(c->readAll());
    };
    QObject::connect(client, &QTcpSocket::readyRead, upstream, forward);
    QObject::connect(upstream, &QTcpSocket::connected, upstream, forward);
    QObject::connect(upstream, &QTcpSocket::readyRead, client, [this, c, u] {
      if (!c || !u) return;
      const QByteArray reply = u->readAll();
      if (!dropping) {
        c->write(reply);
        return;
      }
      ++dropped;
      c->abort();
      c->deleteLater();
    });
    QObject::connect(upstream, &QTcpSocket::disconnected, client, [c] {
      if (c) c->disconnectFromHost();
    });
    QObject::connect(client, &QTcpSocket::disconnected, client, [c] {
      if (c) c->deleteLater();
    });
  }

  QTcpServer server_;
  quint16 upstreamPort_;
};
