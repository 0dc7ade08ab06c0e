/*
 * Handles two provider-registration requests: a public sign-up that creates an owner account, a
 * facility in 'pending' status and the owner's membership, and an authenticated completion that
 * fills in an 'incomplete' facility and sets it to 'active'. Both handlers collect every field
 * problem into one FieldErrors and throw them together before any database work. Uploaded
 * documents are staged before the write transaction and recorded inside it. staged.keep() is
 * reached only after tx.commit() returns, so any throw between staging and commit skips it.
 */
#include "RegistrationModule.h"

#include "attachments/Attachments.h"
#include "auth/AuthModule.h"
#include "auth/Secrets.h"
#include "common/FieldRules.h"
#include "common/RateLimiter.h"
#include "db/Database.h"

using http::FieldErrors;
using http::HttpError;
using http::Reply;
using http::Request;

namespace {

// Shared by the pre-insert lookup and the unique-violation path, so both ways of finding the
// address taken give the client the same message.
const QString kEmailTaken =
    QStringLiteral("هذا البريد الإلكتروني مسجل بالفعل. سجّل الدخول أو استخدم بريدًا آخر.");

// The facility's own fields, common to registering and completing.
struct FacilityFields {
  // phone holds the rules::digits form of what was typed, not the raw text; the other fields are
  // stored trimmed.
  QString nameAr, nameEn, phone, city, area, address, licenseNumber;
};

// Whitespace-only input becomes empty here, so require() treats it as missing; the password fields
// at 78–79 bypass this helper and keep their spaces.
QString trimmed(const Request& r, const char* name) { return r.field(QString::fromLatin1(name)).trimmed(); }

// Adds only the kRequired error; format checks are left to the caller so a blank field never gets
// two messages.
void require(FieldErrors& errors, const char* field, const QString& value) {
  if (value.isEmpty()) errors.add(QString::fromLatin1(field), rules::kRequired);
}

// Fills `errors` without throwing, so the caller can add its own checks and report everything in
// one reply.
FacilityFields readFacility(const Request& r, FieldErrors& errors) {
  FacilityFields f;
  f.nameAr = trimmed(r, "name_ar");
  f.nameEn = trimmed(r, "name_en");
  f.city = trimmed(r, "city");
  f.area = trimmed(r, "area");
  f.address = trimmed(r, "address");
  f.licenseNumber = trimmed(r, "license_number");
  const QString phone = trimmed(r, "phone");
  require(errors, "name_ar", f.nameAr);
  require(errors, "phone", phone);
  require(errors, "city", f.city);
  require(errors, "area", f.area);
  require(errors, "address", f.address);
  require(errors, "license_number", f.licenseNumber);
  f.phone = rules::digits(phone);
  // Checked only when something was typed, so an empty phone carries just the required error from
  // the line above.
  if (!phone.isEmpty() && !rules::isPhone(f.phone)) errors.add(QStringLiteral("phone"), rules::kBadPhone);
  return f;
}

// An empty string becomes a null QString variant, so the column gets NULL rather than ''.
QVariant textOrNull(const QString& s) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); }

// The limiter is consulted before any field is read; any positive result from attempt() ends the
// request with 429.
Reply registerFacility(Request& r, const FileStore& store, RateLimiter& limiter) {
  if (limiter.attempt(r.remoteAddr()) > 0) {
    throw HttpError(429, QStringLiteral("طلبات تسجيل كثيرة من هذا الجهاز. حاول مرة أخرى بعد ساعة."));
  }
  FieldErrors errors;
  const QString type = trimmed(r, "type");
  require(errors, "type", type);
  // The type must be exactly one of the four listed values; an empty type already has the required
  // error, so this check is skipped for it.
  if (!type.isEmpty() && !QStringList{QStringLiteral("pharmacy"), QStringLiteral("clinic"), QStringLiteral("lab"),
                                      QStringLiteral("radiology")}
                              .contains(type)) {
    errors.add(QStringLiteral("type"), QStringLiteral("اختر نوع المنشأة"));
  }
  const FacilityFields f = readFacility(r, errors);

  const QString ownerName = trimmed(r, "owner_name");
  const QString ownerPhoneTyped = trimmed(r, "owner_phone");
  const QString ownerEmail = trimmed(r, "owner_email");
  const QString password = r.field(QStringLiteral("password"));
  const QString confirmation = r.field(QStringLiteral("password_confirmation"));
  require(errors, "owner_name", ownerName);
  require(errors, "owner_phone", ownerPhoneTyped);
  require(errors, "owner_email", ownerEmail);
  require(errors, "password", password);
  require(errors, "password_confirmation", confirmation);
  const QString ownerPhone = rules::digits(ownerPhoneTyped);
  // The mobile rule runs on the digits-only form, while the required check above runs on the typed
  // text.
  if (!ownerPhoneTyped.isEmpty() && !rules::isEgyptianMobile(ownerPhone))
    errors.add(QStringLiteral("owner_phone"), rules::kBadMobile);
  // Computed even for an empty address; it is both the lookup key here and the value stored in
  // users.email_key.
  const QString key = emailKey(ownerEmail);
  if (!ownerEmail.isEmpty()) {
    if (!looksLikeEmail(ownerEmail)) errors.add(QStringLiteral("owner_email"), rules::kBadEmail);
    else if (db::scalar(QStringLiteral("SELECT id FROM users WHERE email_key = ?"), {key}).isValid())
      errors.add(QStringLiteral("owner_email"), kEmailTaken);
  }
  // Because of the else, a too-short password hides any mismatch error, so the client fixes the
  // length first.
  if (!password.isEmpty() && password.size() < 8) errors.add(QStringLiteral("password"), rules::kShortPassword);
  else if (!confirmation.isEmpty() && confirmation != password)
    errors.add(QStringLiteral("password_confirmation"), rules::kPasswordMismatch);
  // Document problems land in the same FieldErrors, so one 422 lists field and file errors
  // together.
  const QList<attachments::Document> docs = attachments::readDocuments(r, errors);
  errors.throwIfAny();

  // The slow parts stay outside the write transaction.
  const QString hash = secrets::hashPassword(password);
  attachments::StagedDocuments staged(store, docs);
  // One timestamp shared by created_at and updated_at on the user and facility and by the
  // membership's created_at.
  const QString now = db::nowIso();
  try {
    db::Transaction tx;
    const qint64 userId =
        db::scalar(QStringLiteral("INSERT INTO users (email, email_key, name, phone, password_hash, created_at, "
                                  "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING id"),
                   {ownerEmail, key, ownerName, ownerPhone, hash, now, now})
            .toLongLong();
    // Registers in 'pending' status and leaves name_en unwritten; completeRegistration only picks
    // facilities in 'incomplete'.
    const qint64 facilityId =
        db::scalar(QStringLiteral("INSERT INTO facilities (type, status, name_ar, phone, city, area, address, "
                                  "license_number, created_at, updated_at) "
                                  "VALUES (?, 'pending', ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"),
                   {type, f.nameAr, f.phone, f.city, f.area, f.address, f.licenseNumber, now, now})
            .toLongLong();
    // Owner, active, not invited, with an empty permissions list.
    db::exec(QStringLiteral("INSERT INTO memberships (user_id, facility_id, role, permissions, is_active, invited, "
                            "created_at) VALUES (?, ?, 'owner', '[]', 1, 0, ?)"),
             {userId, facilityId, now});
    // Called before commit, so the document rows belong to the same transaction as the user and
    // facility.
    staged.record(userId, facilityId);
    tx.commit();
  } catch (const db::DbError& e) {
    // Another registration took the address since the check above.
    if (!db::isUniqueViolation(e)) throw;
    // A fresh FieldErrors makes this reply take the same shape as the validation failures above.
    FieldErrors taken;
    taken.add(QStringLiteral("owner_email"), kEmailTaken);
    taken.throwIfAny();
  }
  staged.keep();
  // 201 with only a message; the new ids are not returned.
  return Reply{201, QJsonObject{{QStringLiteral("message"),
                                 QStringLiteral("تم استلام طلبك. سنراجع البيانات ونفعّل الحساب قريبًا.")}},
               {}};
}

// Acts on the caller's own facility, found through an active, non-invited owner membership.
Reply completeRegistration(Request& r, const FileStore& store) {
  const qint64 userId = r.caller().userId;
  // The newest incomplete facility wins; id DESC breaks ties between equal created_at values.
  const QVariant facilityId = db::scalar(
      QStringLiteral("SELECT f.id FROM facilities f JOIN memberships m ON m.facility_id = f.id "
                     "WHERE m.user_id = ? AND m.role = 'owner' AND m.is_active = 1 AND m.invited = 0 "
                     "AND f.status = 'incomplete' ORDER BY f.created_at DESC, f.id DESC LIMIT 1"),
      {userId});
  const QString kNone = QStringLiteral("لا توجد منشأة تحتاج استكمال البيانات.");
  if (!facilityId.isValid()) throw HttpError(404, kNone);

  FieldErrors errors;
  // Same field rules as sign-up, but here name_en is stored too, as NULL when left empty.
  const FacilityFields f = readFacility(r, errors);
  const QList<attachments::Document> docs = attachments::readDocuments(r, errors);
  errors.throwIfAny();

  attachments::StagedDocuments staged(store, docs);
  {
    db::Transaction tx;
    // Still incomplete: a second request racing this one finds nothing to do.
    const QVariant updated = db::scalar(
        QStringLiteral("UPDATE facilities SET name_ar = ?, name_en = ?, phone = ?, city = ?, area = ?, address = ?, "
                       "license_number = ?, status = 'active', updated_at = ? "
                       "WHERE id = ? AND status = 'incomplete' RETURNING id"),
        {f.nameAr, textOrNull(f.nameEn), f.phone, f.city, f.area, f.address, f.licenseNumber, db::nowIso(),
         facilityId});
    // Throwing here leaves the block before commit, so no document is recorded for a facility
    // another request already completed.
    if (!updated.isValid()) throw HttpError(404, kNone);
    staged.record(userId, facilityId.toLongLong());
    tx.commit();
  }
  staged.keep();
  return http::okMessage(QStringLiteral("تم استكمال البيانات وتفعيل الحساب."));
}

}  // namespace

// store and limiter are captured by reference and must outlive the router.
void registerRegistrationRoutes(http::Router& router, const FileStore& store, RateLimiter& limiter) {
  router.post(
      QStringLiteral("/provider-registrations"),
      [&store, &limiter](Request& r) { return registerFacility(r, store, limiter); }, http::Access::Public);
  // No access level is passed here, unlike the public route above.
  router.post(QStringLiteral("/provider/complete-registration"),
              [&store](Request& r) { return completeRegistration(r, store); });
}
