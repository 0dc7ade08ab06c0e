/*
 * Fills an empty database with demo facilities, users, memberships, one patient and two pharmacy
 * catalogues, all inside one transaction. The helpers addFacility, addUser and addMember each
 * insert one row; the first two return the new id through RETURNING. seedDemo inserts facilities
 * and users first because memberships need both ids, then adds memberships, the patient and the
 * catalogues, and commits last. demoAccounts is a separate list for printing; it matches the
 * addUser calls only because both are written out by hand.
 */
#include "DemoSeed.h"

#include "DemoCatalogue.h"
#include "db/Database.h"
#include "modules/auth/Secrets.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace seed {
namespace {

// Each list is stored as a JSON array in memberships.permissions. The manager gets eight
// permissions, the pharmacist three and the cashier one. Owner, receptionist and delivery
// memberships get an empty list.
const QStringList kManagerPermissions{
    QStringLiteral("pos.sell"),          QStringLiteral("pos.stock"),         QStringLiteral("reports.view"),
    QStringLiteral("accounting.view"),   QStringLiteral("accounting.manage"), QStringLiteral("accounting.close_day"),
    QStringLiteral("attendance.view"),   QStringLiteral("attendance.manage")};
const QStringList kPharmacistPermissions{QStringLiteral("pos.sell"), QStringLiteral("pos.stock"),
                                         QStringLiteral("attendance.view")};
const QStringList kCashierPermissions{QStringLiteral("pos.sell")};

// Seed values for one facility row. A null pointer in any optional field becomes SQL NULL through
// addFacility's opt lambda. type, status and nameAr are converted without that check.
struct Facility {
  const char* type;
  const char* status;
  const char* nameAr;
  const char* nameEn;
  const char* city;
  const char* area;
  const char* district;
  const char* address;
  const char* phone;
  // Only the rejected pharmacy sets this; every other seed passes nullptr.
  const char* rejection;
};

// Delivery settings are fixed for every seeded facility: delivers = 1, a fee of 1500 piastres, a
// minimum order of 5000 piastres, and not open 24 hours. The phone fills both phone and whatsapp.
// The licence number is "LIC-" plus the phone's last five characters, so "0222345678" gives
// "LIC-45678". created_at and updated_at both get the same `now`.
qint64 addFacility(const Facility& f, const QString& now) {
  // A null QVariant that still carries the QString type, so the bound parameter is a typed NULL
  // rather than an empty string.
  auto opt = [](const char* s) { return s ? QVariant(QString::fromUtf8(s)) : QVariant(QMetaType(QMetaType::QString)); };
  return db::scalar(QStringLiteral(
                        "INSERT INTO facilities (type, status, name_ar, name_en, city, area, district, address, phone, "
                        "whatsapp, about, license_number, rejection_reason, delivers, delivery_fee_piastres, "
                        "min_order_piastres, is_24h, created_at, updated_at) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1500, 5000, 0, ?, ?) RETURNING id"),
                    {QString::fromUtf8(f.type), QString::fromUtf8(f.status), QString::fromUtf8(f.nameAr),
                     opt(f.nameEn), opt(f.city), opt(f.area), opt(f.district), opt(f.address), opt(f.phone),
                     opt(f.phone), QStringLiteral("صيدلية عائلية تخدم الحي منذ سنوات، مع توصيل للمنازل."),
                     QStringLiteral("LIC-%1").arg(QString::fromUtf8(f.phone).right(5)), opt(f.rejection), now, now})
      .toLongLong();
}

qint64 addUser(const char* email, const char* name, const char* phone, const QString& hash, const QString& now) {
  const QString e = QString::fromUtf8(email);
  return db::scalar(QStringLiteral("INSERT INTO users (email, email_key, name, phone, password_hash, created_at, "
                                   "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING id"),
                    {e, e.toLower(), QString::fromUtf8(name), QString::fromUtf8(phone), hash, now, now})
      .toLongLong();
}

// Permissions are written as compact JSON, so kCashierPermissions becomes ["pos.sell"] and an
// empty list becomes []. The two flags are stored as 1 or 0. By default a membership is active and
// not an invitation.
void addMember(qint64 user, qint64 facility, const char* role, const QStringList& permissions, const QString& now,
               bool active = true, bool invited = false) {
  db::exec(QStringLiteral("INSERT INTO memberships (user_id, facility_id, role, permissions, is_active, invited, "
                          "created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
           {user, facility, QString::fromUtf8(role),
            QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(permissions)).toJson(QJsonDocument::Compact)),
            active ? 1 : 0, invited ? 1 : 0, now});
}

}  // namespace

// Eight accounts in the same order as the addUser calls in seedDemo. An email changed in one place
// must be changed in the other, or the printout will list an account that does not exist.
QList<DemoAccount> demoAccounts() {
  return {
      {QStringLiteral("owner@example.com"), QStringLiteral("أحمد منصور"),
       QStringLiteral("مالك صيدلية الشفاء وصيدلية النور (وصيدليات قيد المراجعة ومرفوضة وموقوفة، وعيادة)")},
      {QStringLiteral("manager@example.com"), QStringLiteral("منى عبد الله"), QStringLiteral("مدير صيدلية الشفاء")},
      {QStringLiteral("pharmacist@example.com"), QStringLiteral("محمد السيد"),
       QStringLiteral("صيدلي في صيدلية الشفاء، ومدعو إلى صيدلية النور")},
      {QStringLiteral("cashier@example.com"), QStringLiteral("سارة إبراهيم"),
       QStringLiteral("كاشير صيدلية الشفاء، واستقبال في عيادة ومعمل")},
      {QStringLiteral("courier@example.com"), QStringLiteral("كريم حسن"), QStringLiteral("مندوب توصيل صيدلية الشفاء")},
      {QStringLiteral("former@example.com"), QStringLiteral("خالد فتحي"),
       QStringLiteral("كاشير سابق في صيدلية الشفاء (عضوية موقوفة)")},
      {QStringLiteral("patient@example.com"), QStringLiteral("ياسمين علي"), QStringLiteral("حساب مريض فقط")},
      {QStringLiteral("incomplete@example.com"), QStringLiteral("هالة سمير"),
       QStringLiteral("مالكة صيدلية الحياة، وبياناتها ناقصة تحتاج استكمالًا")},
  };
}

bool seedDemo(const QString& password) {
  // Any existing user counts, even one not from the demo. The check runs before hashing and before
  // the transaction opens, so an already seeded database costs nothing and nothing is written.
  if (db::scalar(QStringLiteral("SELECT COUNT(*) FROM users")).toLongLong() > 0) return false;
  // One hash for every demo account: they share the password, and Argon2 is slow on purpose.
  const QString hash = secrets::hashPassword(password);
  // One timestamp is taken once and used for every row, so all seeded rows share the same
  // created_at.
  const QString now = db::nowIso();
  // Every insert below, including the catalogue seeding, runs in this transaction. It is committed
  // only at the end, so an early exit never reaches commit.
  db::Transaction tx;

  // The five pharmacies cover the statuses active, active, pending, rejected and suspended. The
  // clinic and the lab are both active.
  const qint64 shifa = addFacility({"pharmacy", "active", "صيدلية الشفاء", "Al Shifa Pharmacy", "القاهرة", "مدينة نصر",
                                    "الحي السابع", "12 شارع عباس العقاد", "0222345678", nullptr},
                                   now);
  const qint64 nour = addFacility({"pharmacy", "active", "صيدلية النور", "Al Nour Pharmacy", "الجيزة",
                                   "الدقي والمهندسين", "الدقي", "5 شارع التحرير", "0233456789", nullptr},
                                  now);
  const qint64 rahma = addFacility({"pharmacy", "pending", "صيدلية الرحمة", nullptr, "القاهرة", "المعادي", "دجلة",
                                    "30 شارع 9", "0225551234", nullptr},
                                   now);
  const qint64 amal = addFacility({"pharmacy", "rejected", "صيدلية الأمل", nullptr, "الإسكندرية", nullptr, nullptr,
                                   "18 طريق الحرية", "0334567890",
                                   "صورة الترخيص غير واضحة. أعد رفعها بجودة أعلى مع بيانات المالك كاملة."},
                                  now);
  const qint64 salam = addFacility({"pharmacy", "suspended", "صيدلية السلام", nullptr, "القاهرة", "شبرا", "شبرا مصر",
                                    "44 شارع شبرا", "0224443322", nullptr},
                                   now);
  const qint64 clinic = addFacility({"clinic", "active", "عيادة د. أحمد منصور", nullptr, "القاهرة", "مدينة نصر",
                                     "الحي الثامن", "7 شارع مكرم عبيد", "0222221111", nullptr},
                                    now);
  const qint64 lab = addFacility({"lab", "active", "معامل البرج للتحاليل", nullptr, "القاهرة", "مدينة نصر", "الحي العاشر",
                                  "3 شارع الطيران", "0222227777", nullptr},
                                 now);

  // Only a name: its owner must complete the rest before the pharmacy opens.
  const qint64 hayah = db::scalar(QStringLiteral("INSERT INTO facilities (type, status, name_ar, created_at, updated_at) "
                                                 "VALUES ('pharmacy', 'incomplete', ?, ?, ?) RETURNING id"),
                                  {QStringLiteral("صيدلية الحياة"), now, now})
                           .toLongLong();

  const qint64 owner = addUser("owner@example.com", "أحمد منصور", "01001234567", hash, now);
  const qint64 manager = addUser("manager@example.com", "منى عبد الله", "01112345678", hash, now);
  const qint64 pharmacist = addUser("pharmacist@example.com", "محمد السيد", "01223456789", hash, now);
  const qint64 cashier = addUser("cashier@example.com", "سارة إبراهيم", "01534567890", hash, now);
  const qint64 courier = addUser("courier@example.com", "كريم حسن", "01045678901", hash, now);
  const qint64 former = addUser("former@example.com", "خالد فتحي", "01156789012", hash, now);
  const qint64 patient = addUser("patient@example.com", "ياسمين علي", "01267890123", hash, now);
  const qint64 incomplete = addUser("incomplete@example.com", "هالة سمير", "01098765432", hash, now);

  // The owner owns five pharmacies and the clinic, but not the lab and not the incomplete
  // pharmacy. Owner memberships carry no permission list.
  for (qint64 f : {shifa, nour, rahma, amal, salam, clinic}) addMember(owner, f, "owner", {}, now);
  addMember(manager, shifa, "manager", kManagerPermissions, now);
  addMember(pharmacist, shifa, "pharmacist", kPharmacistPermissions, now);
  // Active but flagged as an invitation: the pharmacist is a member at Nour in addition to the
  // full membership at Shifa.
  addMember(pharmacist, nour, "pharmacist", kPharmacistPermissions, now, true, /*invited=*/true);
  addMember(cashier, shifa, "cashier", kCashierPermissions, now);
  // She also works shifts at a clinic and a lab, which the pharmacy program ignores.
  addMember(cashier, clinic, "receptionist", {}, now);
  addMember(cashier, lab, "receptionist", {}, now);
  addMember(courier, shifa, "delivery", {}, now);
  // Inactive membership with the cashier permissions still stored, for an account that is no
  // longer active.
  addMember(former, shifa, "cashier", kCashierPermissions, now, /*active=*/false);
  addMember(incomplete, hayah, "owner", {}, now);

  // The patient account gets one patient record describing itself (relation 'self'). The other
  // users have none.
  db::exec(QStringLiteral("INSERT INTO patients (user_id, relation, name, gender, birth_date, created_at) "
                          "VALUES (?, 'self', ?, 'female', '1994-05-12', ?)"),
           {patient, QStringLiteral("ياسمين علي"), now});
  // Fixed seeds: every demo database has the same catalogue and batches.
  seedCatalogue(shifa, 1, 20261);
  // Every third product only, with a different seed, so the second pharmacy ends up with a smaller
  // catalogue than the first.
  seedCatalogue(nour, 3, 7);
  // Reached only after every insert has run; the function returns true only after this commit.
  tx.commit();
  return true;
}

}  // namespace seed
