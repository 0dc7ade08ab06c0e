/*
 * Serves the location lists from two catalogues: a built-in one read once from a bundled JSON
 * resource, and a loaded one that refresh() fills from the server's regions reply. While a loaded
 * catalogue exists it supplies governorates and cities, but districts are always looked up in the
 * built-in one, with a fixed two-item fallback. Because QJsonObject sorts keys, the reply is also
 * scanned by KeyOrder so governorates keep the order the server wrote them in. Both catalogues are
 * function-local statics shared by every call, and resetLoaded drops the loaded one.
 */
#include "locations/EgyptLocations.h"

#include "api/JsonRules.h"
#include "config/ZeluConfig.h"

#include <qcoro/qcoronetworkreply.h>

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QTimer>
#include <QUrl>

namespace {

// Used both as the transfer timeout and as the limit for getting the request sent, in
// milliseconds.
constexpr int kTimeoutMs = 6000;

struct BuiltIn {
  QStringList governorates;
  QHash<QString, QStringList> cities;
  QHash<QString, QHash<QString, QStringList>> districts;  // governorate → city → districts
};

// Governorates in the server's order, each with its cities.
struct Loaded {
  QStringList governorates;
  QHash<QString, QStringList> cities;
};

const BuiltIn& builtIn() {
  // Built on first use and kept for the program's life; a resource that cannot be opened yields an
  // empty catalogue rather than an error. A governorate repeated in the file is listed twice but
  // shares one cities list.
  static const BuiltIn catalogue = [] {
    BuiltIn b;
    QFile f(QStringLiteral(":/locations/egypt_locations.json"));
    if (!f.open(QIODevice::ReadOnly)) return b;
    for (const QJsonValue& g : QJsonDocument::fromJson(f.readAll()).array()) {
      const QJsonObject gov = g.toObject();
      const QString name = gov.value(QStringLiteral("name")).toString();
      b.governorates.append(name);
      QStringList& cities = b.cities[name];
      QHash<QString, QStringList>& districts = b.districts[name];
      for (const QJsonValue& c : gov.value(QStringLiteral("cities")).toArray()) {
        const QJsonObject city = c.toObject();
        const QString cityName = city.value(QStringLiteral("name")).toString();
        cities.append(cityName);
        districts.insert(cityName, json::stringList(city.value(QStringLiteral("districts"))));
      }
    }
    return b;
  }();
  return catalogue;
}

// Empty until a refresh succeeds; each later successful refresh replaces it whole.
std::optional<Loaded>& loaded() {
  static std::optional<Loaded> catalogue;
  return catalogue;
}

// Walks JSON text that QJsonDocument has already accepted, so it only follows the shape.
// QJsonObject sorts its keys; this recovers the order in which they were written.
class KeyOrder {
 public:
  explicit KeyOrder(const QByteArray& text) : s_(text) {}

  // The keys of the object under `member` of the top-level object, as written.
  std::optional<QStringList> keysUnder(const QString& member) {
    // The first pass walks the top level and records where the member's value starts, a later
    // duplicate key overwriting the position. The second pass rewinds there and collects that
    // object's keys. Either pass failing, or the member missing, gives absent.
    std::optional<qsizetype> at;
    const bool ok = members([&](const QString& key) {
      if (key == member) at = i_;
      return skipValue();
    });
    if (!ok || !at) return std::nullopt;
    i_ = *at;
    QStringList keys;
    if (!members([&](const QString& key) {
          keys.append(key);
          return skipValue();
        }))
      return std::nullopt;
    return keys;
  }

 private:
  // Calls onValue(key) at each member's value of the object at the cursor; onValue moves
  // the cursor past that value.
  template <class F>
  bool members(F onValue) {
    skipSpace();
    if (!consume('{')) return false;
    skipSpace();
    if (consume('}')) return true;
    while (true) {
      skipSpace();
      const qsizetype start = i_;
      if (!skipString()) return false;
      // The key is decoded by parsing the quoted slice as a one-element JSON array, so escape
      // sequences are resolved by QJsonDocument itself.
      const QString key = QJsonDocument::fromJson('[' + s_.mid(start, i_ - start) + ']').array().first().toString();
      skipSpace();
      if (!consume(':')) return false;
      skipSpace();
      // onValue must leave the cursor just past the value; returning false aborts the whole walk.
      if (!onValue(key)) return false;
      skipSpace();
      if (consume('}')) return true;
      if (!consume(',')) return false;
    }
  }

  bool skipString() {
    if (!consume('"')) return false;
    while (i_ < s_.size()) {
      const char c = s_.at(i_++);
      // Skips the character after a backslash, so an escaped quote does not end the string.
      if (c == '\\') ++i_;
      else if (c == '"') return true;
    }
    return false;
  }

  bool skipValue() {
    const char c = i_ < s_.size() ? s_.at(i_) : '\0';
    if (c == '"') return skipString();
    // Both bracket kinds share one depth counter without matching kinds, which suffices for text
    // already accepted as JSON; strings are skipped whole so brackets inside them are not counted.
    if (c == '{' || c == '[') {
      int depth = 0;
      while (i_ < s_.size()) {
        const char d = s_.at(i_);
        if (d == '"') {
          if (!skipString()) return false;
          continue;
        }
        ++i_;
        if (d == '{' || d == '[') ++depth;
        else if ((d == '}' || d == ']') && --depth == 0) return true;
      }
      return false;
    }
    // Numbers, true, false and null run until a delimiter or whitespace; an empty run means there
    // was no value.
    const qsizetype start = i_;
    while (i_ < s_.size() && !QByteArrayView(",}] \t\r\n").contains(s_.at(i_))) ++i_;
    return i_ > start;
  }

  void skipSpace() {
    while (i_ < s_.size() && QByteArrayView(" \t\r\n").contains(s_.at(i_))) ++i_;
  }

  bool consume(char c) {
    if (i_ >= s_.size() || s_.at(i_) != c) return false;
    ++i_;
    return true;
  }

  // Held by reference, so the byte array must outlive this object, as it does in parseReply where
  // KeyOrder is a temporary.
  const QByteArray& s_;
  qsizetype i_ = 0;
};

// The catalogue in a reply's "data", or absent when there is nothing usable in it.
std::optional<Loaded> parseReply(const QByteArray& bytes) {
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  const QJsonValue data = doc.object().value(QStringLiteral("data"));
  if (!data.isObject()) return std::nullopt;
  const QJsonObject object = data.toObject();

  // The written order first; anything it missed keeps QJsonObject's order.
  QStringList order = KeyOrder(bytes).keysUnder(QStringLiteral("data")).value_or(QStringList());
  // Example: data written as Cairo then Alex gives that order even though keys() sorts to Alex,
  // Cairo; removeDuplicates keeps first occurrences, so the written order wins.
  order.append(object.keys());
  order.removeDuplicates();

  Loaded next;
  for (const QString& governorate : std::as_const(order)) {
    const QJsonValue cities = object.value(governorate);
    // Governorates whose value is not a non-empty list are left out; if none remain the whole
    // reply counts as unusable.
    if (!cities.isArray() || cities.toArray().isEmpty()) continue;
    next.governorates.append(governorate);
    next.cities.insert(governorate, json::stringList(cities));
  }
  if (next.governorates.isEmpty()) return std::nullopt;
  return next;
}

}  // namespace

const QStringList& EgyptLocations::defaultDistricts() {
  static const QStringList list{QStringLiteral("وسط المدينة"), QStringLiteral("أخرى")};
  return list;
}

QStringList EgyptLocations::governorates() {
  if (loaded()) return loaded()->governorates;
  return builtIn().governorates;
}

QStringList EgyptLocations::cities(const std::optional<QString>& governorate) {
  if (!governorate) return {};
  if (loaded()) return loaded()->cities.value(*governorate);
  return builtIn().cities.value(*governorate);
}

QStringList EgyptLocations::districts(const std::optional<QString>& governorate, const std::optional<QString>& city) {
  if (!governorate || !city) return {};
  // Districts ignore the loaded catalogue, so a city known only from the server always gets
  // defaultDistricts.
  const QStringList known = builtIn().districts.value(*governorate).value(*city);
  return known.isEmpty() ? defaultDistricts() : known;
}

QCoro::Task<> EgyptLocations::refresh() { return refresh(ZeluConfig::apiBaseUrl()); }

QCoro::Task<> EgyptLocations::refresh(QString baseUrl) {
  try {
    // Its own manager: the catalogue is public, so no token and none of ApiClient's rules.
    // The reply is the manager's child and goes with it.
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(baseUrl + QStringLiteral("/regions")));
    request.setRawHeader("Accept", "application/json");
    request.setTransferTimeout(kTimeoutMs);
    QNetworkReply* reply = network.get(request);

    // This timer separately aborts the reply if the request has not been sent within kTimeoutMs;
    // requestSent stops it once sending completes.
    QTimer connectTimer;
    connectTimer.setSingleShot(true);
    QObject::connect(&connectTimer, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::requestSent, &connectTimer, &QTimer::stop);
    connectTimer.start(kTimeoutMs);

    co_await reply;
    connectTimer.stop();
    // A network error or an abort leaves the catalogue unchanged, as does a reply that parseReply
    // cannot use.
    if (reply->error() != QNetworkReply::NoError) co_return;
    std::optional<Loaded> next = parseReply(reply->readAll());
    if (next) loaded() = std::move(next);
  } catch (...) {
    // The built-in catalogue serves until a later refresh succeeds.
  }
}

void EgyptLocations::resetLoaded() { loaded().reset(); }
