#include "RegionsModule.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <stdexcept>

namespace {

QByteArray quoted(const QString& s) {
  // QJsonDocument escapes the text; strip the surrounding brackets of the one-element array.
  const QByteArray a = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
  return a.mid(1, a.size() - 2);
}

// The catalogue is an ordered list of governorates; the reply is an object whose key
// order is that list's order, which QJsonObject would not keep, so it is written here.
QByteArray buildReply() {
  QFile f(QStringLiteral(":/seed/egypt_regions.json"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("regions catalogue missing");
  const QJsonArray governorates = QJsonDocument::fromJson(f.readAll()).array();
  if (governorates.isEmpty()) throw std::runtime_error("regions catalogue is empty");
  QByteArray out = "{\"data\":{";
  bool firstGov = true;
  for (const QJsonValue& g : governorates) {
    const QJsonObject gov = g.toObject();
    if (!firstGov) out += ',';
    firstGov = false;
    out += quoted(gov.value(QStringLiteral("name")).toString()) + ":[";
    bool firstCity = true;
    for (const QJsonValue& c : gov.value(QStringLiteral("cities")).toArray()) {
      if (!firstCity) out += ',';
      firstCity = false;
      out += quoted(c.toObject().value(QStringLiteral("name")).toString());
    }
    out += ']';
  }
  out += "}}";
  return out;
}

}  // namespace

void registerRegionRoutes(http::Router& router) {
  static const QByteArray reply = buildReply();
  router.get(QStringLiteral("/regions"), [](http::Request&) { return http::Reply{200, {}, reply}; },
             http::Access::Public);
}
