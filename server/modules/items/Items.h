#pragma once

#include "http/Router.h"

#include <QJsonObject>
#include <QSqlQuery>
#include <QString>

// A pharmacy's catalogue: items with their batches, stock being the sum of the batches.
namespace items {

// Lower case, Arabic letter variants folded (أ إ آ → ا, ة → ه, ى → ي), diacritics and tatweel
// dropped, Arabic-Indic digits made Latin: "اسبرين" finds "أسبرين" and "PANADOL" finds "Panadol".
QString fold(const QString& text);

// Today's date in Egypt (YYYY-MM-DD): a batch is sellable through its expiry date.
QString today();

// n base units spelled as the counter shows them: "2 علبة + 5 شريط", or the bare number when
// the item is not sold by the pack.
QString spellUnits(qint64 n, int packSize, const QString& unit, const QString& packUnit);

// The columns itemJson() reads, for "FROM items i"; binds today() once, before any other value.
extern const QString kItemColumns;
QJsonObject itemJson(const QSqlQuery& q);

// Money kept in piastres, written as pounds.
inline double pounds(qint64 piastres) { return static_cast<double>(piastres) / 100.0; }

}  // namespace items

void registerItemRoutes(http::Router& router);
