/*
 * Books a counter sale for one facility, with amounts held in piastres. bookSale checks the
 * caller's membership and role, then hands the JSON body to sales::book. book validates the whole
 * body before opening a transaction. Inside the transaction, it first takes the facility's next
 * sale number. It then returns any earlier booking with the same client_ref and loads each item
 * once with its non-empty batches. After that it refuses pack, controlled-item and stock problems
 * together. Finally it writes the sale and its lines, and drawStock takes units from the
 * catalogue's batch list in order. A unique violation is answered with the earlier booking when
 * one exists.
 */
#include "Sales.h"

#include "access/Access.h"
#include "common/FieldRules.h"
#include "db/Database.h"
#include "items/Items.h"

#include <QHash>
#include <QJsonArray>

#include <cmath>
#include <optional>

using http::FieldErrors;
using http::HttpError;
using http::Reply;
using http::Request;

namespace {

// payment_method must match one of these exactly; "credit" additionally needs a customer.
const QStringList kMethods{QStringLiteral("cash"), QStringLiteral("card"), QStringLiteral("wallet"),
                           QStringLiteral("insurance"), QStringLiteral("credit")};

// qty counts packs on a pack line and base units otherwise; units is qty times the item's pack
// size, filled in only after the item is loaded.
struct Line {
  qint64 itemId = 0;
  qint64 qty = 0;
  qint64 unitPrice = 0;  // piastres, per pack on a pack line
  bool pack = false;
  qint64 units = 0;      // base units, known once the item is read
};

// qty starts as the batch's stock and is lowered by drawStock, so a later line for the same item
// continues where an earlier one stopped.
struct Batch {
  qint64 id = 0;
  qint64 qty = 0;
};

struct Item {
  QString name, unit, packUnit;
  int packSize = 1;
  bool controlled = false;
  // The split between `batches` and `expired` compares expires_on with today's date as strings.
  QList<Batch> batches;  // not expired today and not empty, earliest expiry first (no date last)
  qint64 sellable = 0;   // their sum
  qint64 expired = 0;    // base units in expired batches
};

// Only JSON numbers pass: "3" as a string, 2.5, 0 and anything above 1e9 all give nullopt.
std::optional<qint64> wholeNumber(const QJsonValue& v) {
  if (!v.isDouble()) return std::nullopt;
  const double d = v.toDouble();
  if (!std::isfinite(d) || d != std::floor(d) || d < 1 || d > 1e9) return std::nullopt;
  return static_cast<qint64>(d);
}

QVariant textOrNull(const QString& s) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); }

// Money fields go out through items::pounds; code is the per-facility sale number as text.
QJsonObject saleJson(qint64 id, qint64 number, qint64 subtotal, qint64 discount, qint64 total, const QString& method,
                     const QString& clientRef, const QString& createdAt) {
  return QJsonObject{{QStringLiteral("id"), id},
                     {QStringLiteral("code"), QString::number(number)},
                     {QStringLiteral("subtotal"), items::pounds(subtotal)},
                     {QStringLiteral("discount"), items::pounds(discount)},
                     {QStringLiteral("total"), items::pounds(total)},
                     {QStringLiteral("payment_method"), method},
                     {QStringLiteral("client_ref"), clientRef},
                     {QStringLiteral("created_at"), createdAt}};
}

// Lets a repeat request get exactly the reply shape of a fresh booking.
std::optional<QJsonObject> findSale(qint64 fid, const QString& clientRef) {
  const auto q = db::row(QStringLiteral("SELECT id, number, subtotal_piastres, discount_piastres, total_piastres, "
                                        "payment_method, created_at FROM sales WHERE facility_id = ? AND client_ref = ?"),
                         {fid, clientRef});
  if (!q) return std::nullopt;
  const QVariantList& v = *q;
  return saleJson(v[0].toLongLong(), v[1].toLongLong(), v[2].toLongLong(), v[3].toLongLong(), v[4].toLongLong(),
                  v[5].toString(), clientRef, v[6].toString());
}

// Draws `units` of one item from its unexpired batches, earliest expiry first (no date last).
void drawStock(qint64 lineId, Item& item, qint64 units) {
  // Walks the batches in the order they were loaded, so the earliest expiry is used first.
  for (Batch& b : item.batches) {
    if (units == 0) break;
    // A batch emptied by an earlier line of the same item is skipped.
    if (b.qty == 0) continue;
    // Example: 15 units against batches holding 10 and 8 takes 10, then 5, and leaves 3 in the
    // second.
    const qint64 take = std::min(units, b.qty);
    // Conditional, so a concurrent writer the lock did not cover could never drive a batch below zero.
    if (db::change(QStringLiteral("UPDATE batches SET qty = qty - ? WHERE id = ? AND qty >= ?"), {take, b.id, take}) != 1)
      throw db::DbError("batch stock changed during a sale");
    // One row per batch touched, so a line drawn from two batches has two rows.
    db::change(QStringLiteral("INSERT INTO sale_line_batches (sale_line_id, batch_id, qty) VALUES (?, ?, ?)"),
               {lineId, b.id, take});
    // The in-memory counts are updated too, so later lines see what is left.
    b.qty -= take;
    units -= take;
  }
  // Throwing here stops book before tx.commit().
  if (units != 0) throw db::DbError("stock ran out during a sale");
}

Reply bookSale(Request& r) {
  const qint64 fid = r.id(QStringLiteral("id"));
  const acl::Member member = acl::requireMember(r, fid);
  // Only these three roles may book.
  acl::requireRole(member, {"manager", "pharmacist", "cashier"});
  const sales::Booking booking = sales::book(fid, r.caller().userId, r.json());
  Reply reply = http::ok(booking.sale);
  // A new booking answers 201; a repeated reference keeps the status from http::ok.
  if (booking.created) reply.status = 201;
  return reply;
}

}  // namespace

namespace sales {

Booking book(qint64 fid, qint64 userId, const QJsonObject& body) {
  FieldErrors errors;
  const QString clientRef = body.value(QStringLiteral("client_ref")).toString().trimmed();
  // The reference must be 1 to 100 characters after trimming, and it is checked and thrown on its
  // own before anything else is looked at.
  if (clientRef.isEmpty() || clientRef.size() > 100)
    errors.add(QStringLiteral("client_ref"), QStringLiteral("مرجع العملية مفقود أو غير صالح."));
  errors.throwIfAny();

  QList<Line> lines;
  const QJsonValue itemsValue = body.value(QStringLiteral("items"));
  if (!itemsValue.isArray() || itemsValue.toArray().isEmpty())
    errors.add(QStringLiteral("items"), QStringLiteral("أضف صنفًا واحدًا على الأقل."));
  const QJsonArray sent = itemsValue.toArray();
  for (qsizetype i = 0; i < sent.size(); ++i) {
    const QJsonObject o = sent[i].toObject();
    // Per-line error keys are prefixed with the line's index, e.g. "items.2.qty" for the third
    // line.
    const QString at = QStringLiteral("items.%1.").arg(i);
    Line l;
    const auto id = wholeNumber(o.value(QStringLiteral("item_id")));
    const auto qty = wholeNumber(o.value(QStringLiteral("qty")));
    const auto price = rules::piastres(o.value(QStringLiteral("unit_price")));
    if (!id) errors.add(at + QStringLiteral("item_id"), QStringLiteral("صنف غير صالح."));
    if (!qty) errors.add(at + QStringLiteral("qty"), QStringLiteral("الكمية يجب أن تكون رقمًا صحيحًا أكبر من صفر."));
    if (!price) errors.add(at + QStringLiteral("unit_price"), QStringLiteral("سعر غير صالح."));
    const QJsonValue pack = o.value(QStringLiteral("pack"));
    // pack may be absent, null or a boolean; anything else is an error, although the line may
    // still have been collected below.
    if (!pack.isUndefined() && !pack.isNull() && !pack.isBool()) errors.add(at + QStringLiteral("pack"), QStringLiteral("قيمة غير صالحة."));
    // A line is kept only when id, qty and price all parsed; an omitted pack counts as false.
    if (id && qty && price) lines.append({*id, *qty, *price, pack.toBool(), 0});
  }
  const QString method = body.value(QStringLiteral("payment_method")).toString();
  if (!kMethods.contains(method)) errors.add(QStringLiteral("payment_method"), QStringLiteral("اختر طريقة الدفع."));

  // Missing or null amounts stay at 0; any other value must parse as piastres.
  qint64 amounts[4] = {0, 0, 0, 0};
  const char* amountKeys[4] = {"discount", "change_kept", "remainder", "balance_used"};
  for (int k = 0; k < 4; ++k) {
    const QJsonValue v = body.value(QString::fromLatin1(amountKeys[k]));
    if (v.isUndefined() || v.isNull()) continue;
    const auto m = rules::piastres(v);
    if (m) amounts[k] = *m;
    else errors.add(QString::fromLatin1(amountKeys[k]), QStringLiteral("اكتب مبلغًا صحيحًا."));
  }
  const auto [discount, changeKept, remainder, balanceUsed] = std::tuple(amounts[0], amounts[1], amounts[2], amounts[3]);
  const QJsonValue customer = body.value(QStringLiteral("customer_id"));
  // Any JSON number of at least 1 counts as a customer; the id is later cut to an integer by the
  // cast in the sales insert.
  const bool hasCustomer = customer.isDouble() && customer.toDouble() >= 1;
  // Change kept and remainder cannot both be positive.
  if (changeKept > 0 && remainder > 0)
    errors.add(QStringLiteral("remainder"), QStringLiteral("اكتب إما الباقي للعميل أو المتبقي عليه، وليس الاثنين."));
  // Credit always needs a customer; otherwise, kept change, a remainder or used balance each need
  // one too.
  if (method == QLatin1String("credit") && !hasCustomer)
    errors.add(QStringLiteral("customer_id"), QStringLiteral("اختر عميل الآجل."));
  else if ((changeKept > 0 || remainder > 0 || balanceUsed > 0) && !hasCustomer)
    errors.add(QStringLiteral("customer_id"), QStringLiteral("اختر العميل ليُسجَّل الباقي أو يُخصم من رصيده."));
  const QString prescription = body.value(QStringLiteral("prescription_code")).toString().trimmed();
  const QString patient = body.value(QStringLiteral("patient_name")).toString().trimmed();
  // Every body check finishes here, before any database statement runs.
  errors.throwIfAny();

  const QString day = items::today();
  QJsonObject booked;
  try {
    db::Transaction tx;
    // Taken first: the facility's sales queue here (on PostgreSQL as on SQLite), so the stock read
    // below cannot be sold twice and a concurrent copy of this sale is seen by the check after it.
    // The counter goes back with the rollback when the sale was booked before.
    const qint64 number = db::scalar(QStringLiteral("INSERT INTO facility_counters (facility_id, name, value) VALUES (?, 'sale', 1) "
                                                    "ON CONFLICT (facility_id, name) DO UPDATE SET value = facility_counters.value + 1 "
                                                    "RETURNING value"),
                                     {fid})
                              .toLongLong();
    // A sale sent again (a lost reply, the offline queue) answers its first booking.
    if (auto first = findSale(fid, clientRef)) return {*first, false};

    // Each item once, with its batches: one statement per item.
    QHash<qint64, Item> catalogue;
    QList<qint64> order;  // items in the order first sent, for stable messages
    // Each distinct item is loaded once, even when it appears on several lines.
    for (const Line& l : lines) {
      if (catalogue.contains(l.itemId)) continue;
      // The LEFT JOIN with b.qty > 0 leaves empty batches out; an item with no stock still returns
      // one row with null batch columns. Undated batches sort last, and id breaks ties.
      const QList<QVariantList> rows =
          db::rows(QStringLiteral("SELECT i.name, i.unit, i.pack_unit, i.pack_size, i.controlled, b.id, b.qty, b.expires_on "
                                  "FROM items i LEFT JOIN batches b ON b.item_id = i.id AND b.qty > 0 "
                                  "WHERE i.id = ? AND i.facility_id = ? AND i.deleted_at IS NULL "
                                  "ORDER BY CASE WHEN b.expires_on IS NULL THEN 1 ELSE 0 END, b.expires_on, b.id"),
                   {l.itemId, fid});
      // No row means the item is unknown, belongs to another facility or is deleted; the first
      // such item is refused at once.
      if (rows.isEmpty()) {
        FieldErrors e;
        e.add(QStringLiteral("items"), QStringLiteral("صنف غير موجود في قائمة الأدوية (رقم %1).").arg(l.itemId));
        e.throwIfAny();
      }
      const QVariantList& first = rows.front();
      // The item columns are the same on every row, so the first row supplies them.
      Item it{first[0].toString(), first[1].toString(), first[2].toString(), first[3].toInt(), first[4].toInt() != 0, {}, 0, 0};
      for (const QVariantList& b : rows) {
        if (b[5].isNull()) continue;  // no batch at all
        const qint64 qty = b[6].toLongLong();
        const QString expires = b[7].toString();
        // A batch expiring today is still sellable; only dates strictly before today count as
        // expired.
        if (!expires.isEmpty() && expires < day) {
          it.expired += qty;
        } else {
          it.batches.append({b[5].toLongLong(), qty});
          it.sellable += qty;
        }
      }
      catalogue.insert(l.itemId, std::move(it));
      order.append(l.itemId);
    }

    // Pack, controlled and stock refusals are gathered here and thrown together.
    FieldErrors refused;
    QHash<qint64, qint64> wanted;
    qint64 subtotal = 0;
    for (Line& l : lines) {
      const Item& it = catalogue[l.itemId];
      // A pack line is refused for items whose pack size is below 2.
      if (l.pack && it.packSize < 2) refused.add(QStringLiteral("items"), QStringLiteral("«%1» لا يُباع بالعلبة.").arg(it.name));
      // Example: 2 packs of an item packed in 3 become 6 base units.
      l.units = l.qty * (l.pack ? it.packSize : 1);
      // wanted sums every line of the same item, so two lines of 4 and 5 units are checked as 9
      // against stock.
      wanted[l.itemId] += l.units;
      // On a pack line the price is per pack, so the amount is packs times pack price.
      subtotal += l.qty * l.unitPrice;
    }
    for (qint64 id : order) {
      const Item& it = catalogue[id];
      // A controlled item needs both a prescription code and a patient name; each missing one gets
      // its own error with the item named.
      if (it.controlled && (prescription.isEmpty() || patient.isEmpty())) {
        const QString m = QStringLiteral("«%1» صنف مراقب: اكتب رمز الوصفة واسم المريض.").arg(it.name);
        if (prescription.isEmpty()) refused.add(QStringLiteral("prescription_code"), m);
        if (patient.isEmpty()) refused.add(QStringLiteral("patient_name"), m);
      }
    }
    for (qint64 id : order) {
      const Item& it = catalogue[id];
      // Stock is compared per item against unexpired batches only; the message adds the expired
      // quantity when there is one.
      if (wanted[id] <= it.sellable) continue;
      QString m = QStringLiteral("الرصيد المتاح من «%1» %2 فقط.")
                      .arg(it.name, items::spellUnits(it.sellable, it.packSize, it.unit, it.packUnit));
      if (it.expired > 0)
        m += QStringLiteral(" ويوجد %1 منتهي الصلاحية لا يُباع.").arg(items::spellUnits(it.expired, it.packSize, it.unit, it.packUnit));
      refused.add(QStringLiteral("items"), m);
    }
    refused.throwIfAny();

    // The total never goes below zero: a subtotal of 5000 with a discount of 6000 gives 0, while
    // the discount is still stored as 6000.
    const qint64 total = std::max<qint64>(0, subtotal - discount);
    const QString createdAt = db::nowIso();
    const qint64 saleId =
        db::scalar(QStringLiteral("INSERT INTO sales (facility_id, number, client_ref, user_id, payment_method, customer_id, "
                                  "subtotal_piastres, discount_piastres, total_piastres, change_kept_piastres, remainder_piastres, "
                                  "balance_used_piastres, prescription_code, patient_name, offline, created_at) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"),
                   {fid, number, clientRef, userId, method,
                    hasCustomer ? QVariant(static_cast<qint64>(customer.toDouble())) : QVariant(QMetaType(QMetaType::LongLong)),
                    subtotal, discount, total, changeKept, remainder, balanceUsed, textOrNull(prescription), textOrNull(patient),
                    body.value(QStringLiteral("offline")).toBool() ? 1 : 0, createdAt})
            .toLongLong();
    // Each line is written and then drawn at once, so drawStock gets that line's id.
    for (const Line& l : lines) {
      const qint64 lineId =
          db::scalar(QStringLiteral("INSERT INTO sale_lines (sale_id, item_id, pack, qty, units, unit_price_piastres, amount_piastres) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING id"),
                     {saleId, l.itemId, l.pack ? 1 : 0, l.qty, l.units, l.unitPrice, l.qty * l.unitPrice})
              .toLongLong();
      drawStock(lineId, catalogue[l.itemId], l.units);
    }
    tx.commit();
    booked = saleJson(saleId, number, subtotal, discount, total, method, clientRef, createdAt);
  } catch (const db::DbError& e) {
    // Only a copy of this sale that committed in between can clash here.
    if (!db::isUniqueViolation(e)) throw;
    // The clash came from a copy of this sale that committed first, so that booking is returned
    // with created set to false.
    if (auto first = findSale(fid, clientRef)) return {*first, false};
    // A unique violation without a matching sale propagates unchanged.
    throw;
  }
  return {booked, true};
}

}  // namespace sales

// The facility id comes from the path and is read by bookSale through r.id.
void registerSaleRoutes(http::Router& router) { router.post(QStringLiteral("/provider/{id}/sales"), bookSale); }
