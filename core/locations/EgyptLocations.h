#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>

#include <optional>

// Egypt's governorates, cities and districts for the location drop-downs. A built-in
// catalogue ships with the program; refresh() may replace its governorates and cities with
// the server's (districts always come from the built-in one). UI thread only.
class EgyptLocations {
 public:
  static const QStringList& defaultDistricts();  // ["وسط المدينة", "أخرى"]

  static QStringList governorates();
  static QStringList cities(const std::optional<QString>& governorate);
  static QStringList districts(const std::optional<QString>& governorate, const std::optional<QString>& city);

  // Loads the server's governorates and cities ("{base}/regions"); never fails: anything
  // unusable leaves the catalogue as it was.
  static QCoro::Task<> refresh();
  static QCoro::Task<> refresh(QString baseUrl);

  // Forgets what refresh() loaded, back to the built-in catalogue (tests).
  static void resetLoaded();
};
