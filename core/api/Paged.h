#pragma once

#include "api/FormatException.h"
#include "api/JsonRules.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

#include <functional>
#include <optional>

// One page of a list reply.
template <class T>
struct Paged {
  QList<T> data;
  std::optional<qint64> currentPage;
  std::optional<qint64> lastPage;

  // Items from the list under "data"; page numbers from "meta" when present, else from the
  // top level when it has "current_page". A missing "data" list is a malformed reply.
  static Paged fromJson(const QJsonObject& o, const std::function<T(const QJsonObject&)>& readItem) {
    const QJsonValue list = o.value(QStringLiteral("data"));
    if (!list.isArray()) throw FormatException(QStringLiteral("paged reply without a data list"));
    Paged p;
    for (const QJsonValue& v : list.toArray()) {
      if (!v.isObject()) throw FormatException(QStringLiteral("paged item is not an object"));
      p.data.append(readItem(v.toObject()));
    }
    QJsonObject pages;
    if (o.value(QStringLiteral("meta")).isObject()) pages = o.value(QStringLiteral("meta")).toObject();
    else if (o.contains(QStringLiteral("current_page"))) pages = o;
    p.currentPage = json::integer(pages.value(QStringLiteral("current_page")));
    p.lastPage = json::integer(pages.value(QStringLiteral("last_page")));
    return p;
  }
};
