/*
 * Serves a facility's item catalogue over HTTP: listing and searching, showing one item with its
 * batches, creating, editing, soft-deleting, switching to pack sales, finding substitutes by
 * ingredient and receiving batches. Each handler takes the facility from the route and checks
 * membership; handlers that write also require a role in kEditors. Bodies are validated into an
 * ItemFields and a FieldErrors before the database is touched. Stock is never stored on the item:
 * kItemColumns sums the batches, so every query using it binds today() first. fold() produces the
 * search_key and ingredient_key columns that listing and substitutes match against.
 */
#include "Items.h"

#include "access/Access.h"
#include "common/FieldRules.h"
#include "db/Database.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QTimeZone>

#include <cmath>
#include <optional>

using http::FieldErrors;
using http::HttpError;
using http::Reply;
using http::Request;

namespace items {

// Lower-cases first so Latin letters compare without case, then maps each UTF-16 unit. Hamza forms
// of alef become bare alef, teh marbuta becomes heh and alef maksura becomes yeh. Tatweel and the
// marks U+064B–U+0652 are skipped, and both Arabic-Indic digit ranges become Latin. simplified()
// then trims and collapses whitespace, so "أسبرين  ٥٠٠" becomes "اسبرين 500".
QString fold(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text.toLower()) {
    const char16_t u = c.unicode();
    if (u == u'\u0623' || u == u'\u0625' || u == u'\u0622') out += QChar(u'\u0627');
    else if (u == u'\u0629') out += QChar(u'\u0647');
    else if (u == u'\u0649') out += QChar(u'\u064A');
    else if (u == u'\u0640' || (u >= 0x064B && u <= 0x0652)) continue;
    else if (u >= 0x0660 && u <= 0x0669) out += QChar(u'0' + (u - 0x0660));
    else if (u >= 0x06F0 && u <= 0x06F9) out += QChar(u'0' + (u - 0x06F0));
    else out += c;
  }
  return out.simplified();
}

// When the zone is unknown to the system, the UTC date is used instead. The ISO form lets expiry
// dates be compared as plain text, as showItem does.
QString today() {
  static const QTimeZone cairo("Africa/Cairo");
  const QDateTime now = QDateTime::currentDateTimeUtc();
  return (cairo.isValid() ? now.toTimeZone(cairo) : now).date().toString(Qt::ISODate);
}

// Splits n into whole packs and leftover units. For n=17 and packSize=6 that is 2 packs and 5
// units, shown as "2 <pack> + 5 <unit>". An exact multiple shows only packs. Fewer than one pack
// shows only units, so n=0 reads "0 <unit>". Empty unit names fall back to fixed Arabic words.
QString spellUnits(qint64 n, int packSize, const QString& unit, const QString& packUnit) {
  if (packSize <= 1) return QString::number(n);
  const QString u = unit.isEmpty() ? QStringLiteral("وحدة") : unit;
  const QString p = packUnit.isEmpty() ? QStringLiteral("علبة") : packUnit;
  const qint64 boxes = n / packSize;
  const qint64 rest = n - boxes * packSize;
  QStringList parts;
  if (boxes > 0) parts << QStringLiteral("%1 %2").arg(boxes).arg(p);
  if (rest > 0 || boxes == 0) parts << QStringLiteral("%1 %2").arg(rest).arg(u);
  return parts.join(QStringLiteral(" + "));
}

// The last two columns are subqueries: the total batch quantity, and the quantity in batches dated
// before the bound day. An undated batch never counts as expired, because comparing NULL is not
// true. The placeholder sits in the select list, so its value is bound before any WHERE value.
const QString kItemColumns = QStringLiteral(
    "i.id, i.name, i.name_en, i.unit, i.price_piastres, i.in_stock, i.barcode, i.min_qty, i.controlled, "
    "i.active_ingredient, i.pack_size, i.pack_unit, i.pack_price_piastres, "
    "(SELECT COALESCE(SUM(b.qty), 0) FROM batches b WHERE b.item_id = i.id), "
    "(SELECT COALESCE(SUM(b.qty), 0) FROM batches b WHERE b.item_id = i.id AND b.expires_on < ?)");

namespace {
// An empty string is reported as null too, so the client sees a single form for a value that is
// not set.
QJsonValue textOrNull(const QVariant& v) {
  return v.isNull() || v.toString().isEmpty() ? QJsonValue() : QJsonValue(v.toString());
}
QJsonValue moneyOrNull(const QVariant& v) { return v.isNull() ? QJsonValue() : QJsonValue(pounds(v.toLongLong())); }
}  // namespace

// Reads columns by position, so these indices must follow the order of kItemColumns, and the query
// must select those columns first.
QJsonObject itemJson(const QSqlQuery& q) {
  return QJsonObject{
      {QStringLiteral("id"), q.value(0).toLongLong()},
      {QStringLiteral("name"), q.value(1).toString()},
      {QStringLiteral("name_en"), textOrNull(q.value(2))},
      {QStringLiteral("unit"), textOrNull(q.value(3))},
      {QStringLiteral("price"), moneyOrNull(q.value(4))},
      {QStringLiteral("in_stock"), q.value(5).toInt() != 0},
      {QStringLiteral("barcode"), textOrNull(q.value(6))},
      {QStringLiteral("min_qty"), q.value(7).toLongLong()},
      {QStringLiteral("controlled"), q.value(8).toInt() != 0},
      {QStringLiteral("active_ingredient"), textOrNull(q.value(9))},
      {QStringLiteral("pack_size"), q.value(10).toInt()},
      {QStringLiteral("pack_unit"), textOrNull(q.value(11))},
      {QStringLiteral("pack_price"), moneyOrNull(q.value(12))},
      {QStringLiteral("stock"), q.value(13).toLongLong()},
      // Counted in "stock" (still on the shelf) but never sold.
      {QStringLiteral("expired_stock"), q.value(14).toLongLong()},
  };
}

}  // namespace items

namespace {

using items::fold;

const QString kNotFound = QStringLiteral("الصنف غير موجود.");
const QString kWrongType = QStringLiteral("قيمة غير صالحة");
const QString kBadPrice = QStringLiteral("اكتب سعرًا صحيحًا بالجنيه");

// Null QVariants that still carry a string or 64-bit integer type, used for columns left empty.
QVariant nullText() { return QVariant(QMetaType(QMetaType::QString)); }
QVariant nullMoney() { return QVariant(QMetaType(QMetaType::LongLong)); }
// Empty text is stored as NULL; the reading textOrNull turns NULL and empty back into JSON null.
QVariant textOrNull(const QString& s) { return s.isEmpty() ? nullText() : QVariant(s); }
QVariant moneyOrNull(const std::optional<qint64>& v) { return v ? QVariant(*v) : nullMoney(); }

// A whole number (sent as a JSON number or a numeric text).
std::optional<qint64> integer(const QJsonValue& v) {
  double d = 0;
  if (v.isDouble()) d = v.toDouble();
  else if (v.isString()) {
    bool ok = false;
    d = v.toString().trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
  } else return std::nullopt;
  if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 1e12) return std::nullopt;
  return static_cast<qint64>(d);
}

// The editable state of one item. It is loaded from the row on update or left at these defaults on
// create, patched by applyFields, then written whole by writeFields. Unset prices stay empty and
// are stored as NULL. A packSize of 1 means the item is not sold by the pack.
struct ItemFields {
  QString name, nameEn, unit, barcode, ingredient, packUnit;
  std::optional<qint64> price, packPrice;
  qint64 packSize = 1;
  qint64 minQty = 0;
  bool inStock = true;
  bool controlled = false;
};

// An absent key leaves the field as it was, null clears it and a string is trimmed. Any other JSON
// type is recorded as an error and leaves the field untouched.
void readText(const QJsonObject& body, const char* key, QString& into, FieldErrors& errors) {
  const QString k = QString::fromLatin1(key);
  if (!body.contains(k)) return;
  const QJsonValue v = body.value(k);
  if (v.isNull()) into.clear();
  else if (v.isString()) into = v.toString().trimmed();
  else errors.add(k, kWrongType);
}

// Null or a blank string clears the price. Anything else must pass rules::piastres, so "-5" or
// "abc" records the price error and keeps the old value.
void readMoney(const QJsonObject& body, const char* key, std::optional<qint64>& into, FieldErrors& errors) {
  const QString k = QString::fromLatin1(key);
  if (!body.contains(k)) return;
  const QJsonValue v = body.value(k);
  if (v.isNull() || (v.isString() && v.toString().trimmed().isEmpty())) {
    into.reset();
    return;
  }
  const auto p = rules::piastres(v);
  if (p) into = p;
  else errors.add(k, kBadPrice);
}

// Only real JSON booleans are accepted; the text "true" or the number 1 is an error.
void readBool(const QJsonObject& body, const char* key, bool& into, FieldErrors& errors) {
  const QString k = QString::fromLatin1(key);
  if (!body.contains(k)) return;
  if (body.value(k).isBool()) into = body.value(k).toBool();
  else errors.add(k, kWrongType);
}

// Applies the keys sent over `f`; a key sent as null clears an optional field.
void applyFields(const QJsonObject& body, ItemFields& f, bool creating, FieldErrors& errors) {
  // On create the name is required, because ItemFields starts with an empty name. On update, a
  // missing name keeps the stored one.
  if (creating && !body.contains(QStringLiteral("name"))) errors.add(QStringLiteral("name"), QStringLiteral("اكتب اسم الدواء"));
  if (body.contains(QStringLiteral("name"))) {
    const QJsonValue v = body.value(QStringLiteral("name"));
    // Length is measured after trimming, so " a " fails the two-character minimum.
    if (!v.isString() || v.toString().trimmed().size() < 2)
      errors.add(QStringLiteral("name"), QStringLiteral("اكتب اسم الدواء (حرفان على الأقل)"));
    else f.name = v.toString().trimmed();
  }
  readText(body, "name_en", f.nameEn, errors);
  readText(body, "unit", f.unit, errors);
  readText(body, "barcode", f.barcode, errors);
  readText(body, "active_ingredient", f.ingredient, errors);
  readText(body, "pack_unit", f.packUnit, errors);
  readMoney(body, "price", f.price, errors);
  readMoney(body, "pack_price", f.packPrice, errors);
  readBool(body, "in_stock", f.inStock, errors);
  readBool(body, "controlled", f.controlled, errors);
  // Unlike pack_size, min_qty accepts only a JSON number, not numeric text. Null resets it to 0.
  if (body.contains(QStringLiteral("min_qty"))) {
    const QJsonValue v = body.value(QStringLiteral("min_qty"));
    // The client truncates a decimal reorder level; so does the server.
    if (v.isNull()) f.minQty = 0;
    else if (v.isDouble() && v.toDouble() >= 0 && v.toDouble() < 1e12) f.minQty = static_cast<qint64>(v.toDouble());
    else errors.add(QStringLiteral("min_qty"), QStringLiteral("اكتب حد الطلب رقمًا صحيحًا (صفر أو أكثر)"));
  }
  // Here pack_size may be 1, meaning not sold by the pack; setPack itself demands at least 2.
  if (body.contains(QStringLiteral("pack_size"))) {
    const auto n = integer(body.value(QStringLiteral("pack_size")));
    if (!n || *n < 1 || *n > 100000)
      errors.add(QStringLiteral("pack_size"), QStringLiteral("اكتب عدد الوحدات في العلبة رقمًا صحيحًا (1 أو أكثر)"));
    else f.packSize = *n;
  }
  // Barcodes come from scanners and keyboards alike: Arabic-Indic digits become Latin.
  f.barcode = fold(f.barcode).remove(QLatin1Char(' '));
  // Both limits apply to the stored form. For the barcode that is after folding, which also
  // lower-cases letters, and after space removal.
  if (f.barcode.size() > 64) errors.add(QStringLiteral("barcode"), QStringLiteral("الباركود أطول من المسموح"));
  if (f.name.size() > 200) errors.add(QStringLiteral("name"), QStringLiteral("اسم الدواء أطول من المسموح"));
}

// Reports a clash with another live item of the facility as a field error that names that item;
// the item being written is excluded by id. Deleted items are ignored, since deleteItem clears
// their barcode. The handlers also turn a unique violation on write into the same barcode error.
void checkBarcodeFree(qint64 fid, qint64 itemId, const QString& barcode, FieldErrors& errors) {
  if (barcode.isEmpty()) return;
  const QVariant other = db::scalar(
      QStringLiteral("SELECT name FROM items WHERE facility_id = ? AND barcode = ? AND deleted_at IS NULL AND id <> ?"),
      {fid, barcode, itemId});
  if (other.isValid())
    errors.add(QStringLiteral("barcode"), QStringLiteral("الباركود مسجَّل على صنف آخر: %1").arg(other.toString()));
}

// Builds the same per-field error reply as validation does, for use inside the catch blocks of the
// write handlers.
[[noreturn]] void barcodeTaken() {
  FieldErrors e;
  e.add(QStringLiteral("barcode"), QStringLiteral("الباركود مسجَّل على صنف آخر."));
  e.throwIfAny();
  throw HttpError(422, kWrongType);  // unreachable
}

// Joins the name, English name and ingredient into one folded string, so a single LIKE in
// listItems can match any of them. Empty parts leave extra spaces that simplified() removes.
QString searchKey(const ItemFields& f) { return fold(f.name + QLatin1Char(' ') + f.nameEn + QLatin1Char(' ') + f.ingredient); }

// today() is bound first because kItemColumns puts its placeholder ahead of the WHERE. Items of
// another facility and deleted items give 404.
QJsonObject loadItemJson(qint64 fid, qint64 itemId) {
  QSqlQuery q = db::exec(QStringLiteral("SELECT ") + items::kItemColumns +
                             QStringLiteral(" FROM items i WHERE i.id = ? AND i.facility_id = ? AND i.deleted_at IS NULL"),
                         {items::today(), itemId, fid});
  if (!q.next()) throw HttpError(404, kNotFound);
  return items::itemJson(q);
}

// Reads the raw row without the stock subqueries. NULL texts become empty strings, while NULL
// prices stay unset optionals.
ItemFields loadFields(qint64 fid, qint64 itemId) {
  QSqlQuery q = db::exec(QStringLiteral("SELECT name, name_en, unit, barcode, active_ingredient, pack_unit, price_piastres, "
                                        "pack_price_piastres, pack_size, min_qty, in_stock, controlled FROM items "
                                        "WHERE id = ? AND facility_id = ? AND deleted_at IS NULL"),
                         {itemId, fid});
  if (!q.next()) throw HttpError(404, kNotFound);
  ItemFields f;
  f.name = q.value(0).toString();
  f.nameEn = q.value(1).toString();
  f.unit = q.value(2).toString();
  f.barcode = q.value(3).toString();
  f.ingredient = q.value(4).toString();
  f.packUnit = q.value(5).toString();
  if (!q.value(6).isNull()) f.price = q.value(6).toLongLong();
  if (!q.value(7).isNull()) f.packPrice = q.value(7).toLongLong();
  f.packSize = q.value(8).toLongLong();
  f.minQty = q.value(9).toLongLong();
  f.inStock = q.value(10).toInt() != 0;
  f.controlled = q.value(11).toInt() != 0;
  return f;
}

// Roles allowed to change the catalogue or receive stock; handlers that only read require
// membership alone.
const auto kEditors = {"manager", "pharmacist"};

Reply listItems(Request& r) {
  const qint64 fid = r.id(QStringLiteral("id"));
  acl::requireMember(r, fid);
  const QString q = fold(r.query("q"));
  // A per_page that is missing, zero or not a number becomes 50, and it is capped at 1000. page is
  // clamped to 1..1000000, so a missing page means 1.
  qint64 perPage = r.query("per_page").toLongLong();
  if (perPage <= 0) perPage = 50;
  perPage = std::min<qint64>(perPage, 1000);
  const qint64 page = std::clamp<qint64>(r.query("page").toLongLong(), 1, 1000000);

  QString where = QStringLiteral(" FROM items i WHERE i.facility_id = ? AND i.deleted_at IS NULL");
  QVariantList filter{fid};
  QString order = QStringLiteral(" ORDER BY i.name, i.id");
  QVariantList orderValues;
  if (!q.isEmpty()) {
    QString escaped = q;
    // LIKE wildcards in the search text are escaped with '!', and '!' itself is escaped first so
    // the added marks are not doubled. A search for "50%" therefore looks for the literal text.
    escaped.replace(QLatin1Char('!'), QLatin1String("!!")).replace(QLatin1Char('%'), QLatin1String("!%")).replace(QLatin1Char('_'), QLatin1String("!_"));
    // Names and ingredients anywhere; a barcode from its start (a partial code typed by hand).
    where += QStringLiteral(" AND (i.search_key LIKE ? ESCAPE '!' OR i.barcode LIKE ? ESCAPE '!')");
    filter << QStringLiteral("%") + escaped + QStringLiteral("%") << escaped + QStringLiteral("%");
    // The scanned item first, then names that start with the text.
    order = QStringLiteral(" ORDER BY CASE WHEN i.barcode = ? THEN 0 WHEN i.search_key LIKE ? ESCAPE '!' THEN 1 ELSE 2 END, "
                           "i.name, i.id");
    // The exact-barcode test binds the unescaped text, since = has no wildcards.
    orderValues << q << escaped + QStringLiteral("%");
  }
  // The total counts every match before paging; finish() releases that query before the page query
  // runs.
  QSqlQuery count = db::exec(QStringLiteral("SELECT COUNT(*)") + where, filter);
  const qint64 n = count.next() ? count.value(0).toLongLong() : 0;
  count.finish();

  // Values follow placeholder order: today() for kItemColumns, then the WHERE values, the ORDER BY
  // values, LIMIT and OFFSET. Page 3 at 50 per page gives OFFSET 100.
  QVariantList values{items::today()};
  values << filter << orderValues << perPage << (page - 1) * perPage;
  QSqlQuery rows = db::exec(QStringLiteral("SELECT ") + items::kItemColumns + where + order + QStringLiteral(" LIMIT ? OFFSET ?"),
                            values);
  QJsonArray data;
  while (rows.next()) data.append(items::itemJson(rows));
  // Ceiling division with at least one page: a total of 101 at 50 per page gives 3, and a total of
  // 0 gives 1.
  const qint64 lastPage = std::max<qint64>(1, (n + perPage - 1) / perPage);
  QJsonObject meta{{QStringLiteral("current_page"), page},
                   {QStringLiteral("last_page"), lastPage},
                   {QStringLiteral("per_page"), perPage},
                   {QStringLiteral("total"), n}};
  return Reply{200, QJsonObject{{QStringLiteral("data"), data}, {QStringLiteral("meta"), meta}}, {}};
}

// Lists only batches that still hold stock, dated ones first with the earliest expiry first,
// undated ones last. "expired" compares ISO dates as text, so a batch is not yet expired on its
// expiry day.
Reply showItem(Request& r) {
  const qint64 fid = r.id(QStringLiteral("id"));
  acl::requireMember(r, fid);
  const qint64 itemId = r.id(QStringLiteral("item"));
  QJsonObject item = loadItemJson(fid, itemId);
  const QString day = items::today();
  QSqlQuery q = db::exec(QStringLiteral("SELECT id, batch_no, expires_on, qty FROM batches WHERE item_id = ? AND qty > 0 "
                                        "ORDER BY CASE WHEN expires_on IS NULL THEN 1 ELSE 0 END, expires_on, id"),
                         {itemId});
  QJsonArray batches;
  while (q.next()) {
    const QString exp = q.value(2).toString();
    batches.append(QJsonObject{{QStringLiteral("id"), q.value(0).toLongLong()},
                               {QStringLiteral("batch_no"), q.value(1).isNull() ? QJsonValue() : QJsonValue(q.value(1).toString())},
                               {QStringLiteral("expires_on"), exp.isEmpty() ? QJsonValue() : QJsonValue(exp)},
                               {QStringLiteral("qty"), q.value(3).toLongLong()},
                               {QStringLiteral("expired"), !exp.isEmpty() && exp < day}});
  }
  item.insert(QStringLiteral("batches"), batches);
  return http::ok(item);
}

// Writes every editable column from f, including search_key and ingredient_key derived by fold, so
// both keys stay in step with the texts they come from. Empty texts and unset prices become NULL.
void writeFields(qint64 fid, qint64 itemId, const ItemFields& f) {
  db::exec(QStringLiteral("UPDATE items SET name = ?, name_en = ?, search_key = ?, active_ingredient = ?, ingredient_key = ?, "
                          "barcode = ?, unit = ?, price_piastres = ?, pack_size = ?, pack_unit = ?, pack_price_piastres = ?, "
                          "in_stock = ?, controlled = ?, min_qty = ?, updated_at = ? WHERE id = ? AND facility_id = ?"),
           {f.name, textOrNull(f.nameEn), searchKey(f), textOrNull(f.ingredient), textOrNull(fold(f.ingredient)),
            textOrNull(f.barcode), textOrNull(f.unit), moneyOrNull(f.price), f.packSize, textOrNull(f.packUnit),
            moneyOrNull(f.packPrice), f.inStock ? 1 : 0, f.controlled ? 1 : 0, f.minQty, db::nowIso(), itemId, fid});
}

// Inserts a minimal row to get an id, then writeFields fills in the rest. A unique violation in
// either step is reported as a taken barcode. The reply reloads the item so the stock sums appear,
// with status 201.
Reply createItem(Request& r) {
  const qint64 fid = r.id(QStringLiteral("id"));
  acl::requireRole(acl::requireMember(r, fid), kEditors);
  ItemFields f;
  FieldErrors errors;
  applyFields(r.json(), f, true, errors);
  checkBarcodeFree(fid, 0, f.barcode, errors);
  errors.throwIfAny();
  const QString now = db::nowIso();
  qint64 id = 0;
  try {
    id = db::scalar(QStringLiteral("INSERT INTO items (facility_id, name, search_key, created_at, updated_at) "
                                   "VALUES (?, ?, ?, ?, ?) RETURNING id"),
                    {fid, f.name, searchKey(f), now, now})
             .toLongLong();
    writeFields(fid, id, f);
  } catch (const db::DbError& e) {
    if (db::isUniqueViolation(e)) barcodeTaken();
    throw;
  }
  Reply reply = http::ok(loadItemJson(fid, id));
  reply.status = 201;
  return reply;
}

// Fields start from the stored row, and only keys present in the body change them.
// checkBarcodeFree excludes this item, so keeping its own barcode passes.
Reply updateItem(Request& r) {
  const qint64 fid = r.id(QStringLiteral("id"));
  acl::requireRole(acl::requireMember(r, fid), kEditors);
  const qint64 itemId = r.id(QStringLiteral("item"));
  ItemFields f = loadFields(fid, itemId);
  FieldErrors errors;
  applyFields(r.json(), f, false, errors);
  checkBarcodeFree(fid, itemId, f.barcode, errors);
  errors.throwIfAny();
  try {
    writeFields(fid, itemId, f);
  } catch (const db::DbError& e) {
    if (db::isUniqueViolation(e)) barcodeTaken();
    throw;
  }
  return http::ok(loadItemJson(fid, itemId));
}

// RETURNING id separates a real deletion from an unknown or already deleted item, which gives 404.
Reply deleteItem(Request& r) {
  const qint64 fid = r.id(QStringLiteral("id"));
  acl::requireRole(acl::requireMember(r, fid), kEditors);
  const qint64 itemId = r.id(QStringLiteral("item"));
  // Hidden, not erased: past sales keep naming it. Its barcode becomes free for a new item.
  const QVariant done = db::scalar(QStringLiteral("UPDATE items SET deleted_at = ?, barcode = NULL WHERE id = ? AND "
                                                  "facility_id = ? AND deleted_at IS NULL RETURNING id"),
                                   {db::nowIso(), itemId, fid});
  if (!done.isValid()) throw HttpError(404, kNotFound);
  return http::okMessage(QStringLiteral("تم حذف الصنف."));
}

// Turns on pack sales in a single transaction. pack_size must be 2 or more and pack_price is
// required, while the per-unit price is optional.
Reply setPack(Request& r) {
  const qint64 fid = r.id(QStringLiteral("id"));
  acl::requireRole(acl::requireMember(r, fid), kEditors);
  const qint64 itemId = r.id(QStringLiteral("item"));
  const QJsonObject& body = r.json();
  FieldErrors errors;
  const auto size = integer(body.value(QStringLiteral("pack_size")));
  if (!size || *size < 2 || *size > 100000)
    errors.add(QStringLiteral("pack_size"), QStringLiteral("اكتب عدد الوحدات في العلبة (2 أو أكثر)"));
  std::optional<qint64> packPrice, price;
  readMoney(body, "pack_price", packPrice, errors);
  // readMoney leaves packPrice empty when the key is missing as well as when it is null or blank.
  // Each of those cases gets the price error unless one is already recorded.
  if (!packPrice && !errors.has(QStringLiteral("pack_price"))) errors.add(QStringLiteral("pack_price"), kBadPrice);
  readMoney(body, "price", price, errors);
  QString unit, packUnit;
  readText(body, "unit", unit, errors);
  readText(body, "pack_unit", packUnit, errors);
  errors.throwIfAny();

  db::Transaction tx;
  ItemFields f = loadFields(fid, itemId);
  // Quantities are rescaled only when the item was not packed yet. Changing an already packed item
  // from 10 to 20 per pack leaves its stock numbers as they are.
  if (f.packSize <= 1) {
    // The old unit was the whole box: stock and reorder level become counts of the new unit.
    db::exec(QStringLiteral("UPDATE batches SET qty = qty * ?, received_qty = received_qty * ? WHERE item_id = ?"),
             {*size, *size, itemId});
    // Example: 3 boxes in stock at a size of 10 become 30 units, and a min_qty of 2 becomes 20.
    f.minQty *= *size;
  }
  f.packSize = *size;
  // A unit or pack_unit missing from the body stays empty and is stored as NULL, unlike the
  // field-by-field behaviour of updateItem.
  f.unit = unit;
  f.packUnit = packUnit;
  f.packPrice = packPrice;
  // Without a unit price, the pack price is divided by the size and rounded: 1000 piastres over 3
  // units gives 333.
  f.price = price ? *price : std::llround(static_cast<double>(*packPrice) / static_cast<double>(*size));
  writeFields(fid, itemId, f);
  tx.commit();
  return http::ok(loadItemJson(fid, itemId));
}

// Returns other items with the same folded ingredient that are marked in stock and hold at least
// one unit in unexpired or undated batches. An item without an ingredient gets an empty list,
// while an unknown item gets 404.
Reply substitutes(Request& r) {
  const qint64 fid = r.id(QStringLiteral("id"));
  acl::requireMember(r, fid);
  const qint64 itemId = r.id(QStringLiteral("item"));
  const QVariant key = db::scalar(
      QStringLiteral("SELECT ingredient_key FROM items WHERE id = ? AND facility_id = ? AND deleted_at IS NULL"), {itemId, fid});
  if (!key.isValid()) throw HttpError(404, kNotFound);
  QJsonArray data;
  if (!key.isNull() && !key.toString().isEmpty()) {
    const QString day = items::today();
    // day is bound twice, first for kItemColumns and last for the filter; a batch expiring today
    // still counts as sellable.
    QSqlQuery q = db::exec(
        QStringLiteral("SELECT ") + items::kItemColumns +
            QStringLiteral(" FROM items i WHERE i.facility_id = ? AND i.deleted_at IS NULL AND i.ingredient_key = ? "
                           "AND i.id <> ? AND i.in_stock = 1 AND (SELECT COALESCE(SUM(b.qty), 0) FROM batches b "
                           "WHERE b.item_id = i.id AND (b.expires_on IS NULL OR b.expires_on >= ?)) > 0 ORDER BY i.name, i.id"),
        {day, fid, key, itemId, day});
    while (q.next()) data.append(items::itemJson(q));
  }
  return http::ok(data);
}

Reply receiveBatch(Request& r) {
  const qint64 fid = r.id(QStringLiteral("id"));
  acl::requireRole(acl::requireMember(r, fid), kEditors);
  const qint64 itemId = r.id(QStringLiteral("item"));
  const QJsonObject& body = r.json();
  FieldErrors errors;
  // qty must be a whole number from 1 to 10,000,000.
  const auto qty = integer(body.value(QStringLiteral("qty")));
  if (!qty || *qty < 1 || *qty > 10000000) errors.add(QStringLiteral("qty"), QStringLiteral("اكتب كمية صحيحة أكبر من صفر"));
  QString batchNo, expires;
  readText(body, "batch_no", batchNo, errors);
  readText(body, "expires_on", expires, errors);
  // Folding lets Arabic-Indic digits parse as a date; a valid date is then rewritten in the form
  // QDate prints, which keeps the text comparisons of expiry dates consistent.
  expires = fold(expires);
  if (!expires.isEmpty() && !QDate::fromString(expires, Qt::ISODate).isValid())
    errors.add(QStringLiteral("expires_on"), QStringLiteral("اكتب تاريخ الانتهاء بالشكل 2027-06-30"));
  else if (!expires.isEmpty()) expires = QDate::fromString(expires, Qt::ISODate).toString(Qt::ISODate);
  errors.throwIfAny();

  // The existence check, the insert and the stock sum run in one transaction. The returned stock
  // is the sum over all of the item's batches, expired ones included.
  db::Transaction tx;
  if (!db::scalar(QStringLiteral("SELECT id FROM items WHERE id = ? AND facility_id = ? AND deleted_at IS NULL"), {itemId, fid})
           .isValid())
    throw HttpError(404, kNotFound);
  const qint64 id = db::scalar(QStringLiteral("INSERT INTO batches (item_id, batch_no, expires_on, qty, received_qty, created_at) "
                                              "VALUES (?, ?, ?, ?, ?, ?) RETURNING id"),
                               {itemId, textOrNull(batchNo), textOrNull(expires), *qty, *qty, db::nowIso()})
                        .toLongLong();
  const qint64 stock = db::scalar(QStringLiteral("SELECT COALESCE(SUM(qty), 0) FROM batches WHERE item_id = ?"), {itemId}).toLongLong();
  tx.commit();
  Reply reply = http::ok(QJsonObject{{QStringLiteral("id"), id},
                                     {QStringLiteral("item_id"), itemId},
                                     {QStringLiteral("batch_no"), batchNo.isEmpty() ? QJsonValue() : QJsonValue(batchNo)},
                                     {QStringLiteral("expires_on"), expires.isEmpty() ? QJsonValue() : QJsonValue(expires)},
                                     {QStringLiteral("qty"), *qty},
                                     {QStringLiteral("stock"), stock}});
  reply.status = 201;
  return reply;
}

}  // namespace

// Each route carries the facility as {id} and, where one is needed, the item as {item}; the
// handlers read both with r.id().
void registerItemRoutes(http::Router& router) {
  router.get(QStringLiteral("/provider/{id}/items"), listItems);
  router.post(QStringLiteral("/provider/{id}/items"), createItem);
  router.get(QStringLiteral("/provider/{id}/items/{item}"), showItem);
  router.patch(QStringLiteral("/provider/{id}/items/{item}"), updateItem);
  router.del(QStringLiteral("/provider/{id}/items/{item}"), deleteItem);
  router.post(QStringLiteral("/provider/{id}/items/{item}/pack"), setPack);
  router.get(QStringLiteral("/provider/{id}/items/{item}/substitutes"), substitutes);
  router.post(QStringLiteral("/provider/{id}/items/{item}/batches"), receiveBatch);
}
