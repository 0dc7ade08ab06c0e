/*
 * Handles sign-in, sign-out, password-reset codes, invitation answers, profile edits and removal
 * of push devices, and registers each handler as a route. Users are looked up by emailKey, so an
 * address matches regardless of case and surrounding spaces. Login asks LoginThrottle before
 * checking the password and reports each failure to it. Bearer tokens are stored only as SHA-256
 * hashes, and reset codes only as password hashes. Unknown addresses and missing codes still run a
 * dummy hash check, so they take about as long as real ones.
 */
#include "AuthModule.h"

#include "LoginThrottle.h"
#include "Secrets.h"
#include "UserJson.h"
#include "common/FieldRules.h"
#include "db/Database.h"

#include <QRegularExpression>

using http::FieldErrors;
using http::HttpError;
using http::Reply;
using http::Request;

namespace {

const QString kWrongLogin = QStringLiteral("البريد الإلكتروني أو كلمة المرور غير صحيحة.");
const QString kForgotAnswer = QStringLiteral("إن كان البريد الإلكتروني مسجلًا فسيصلك كود خلال دقيقة.");
const QString kBadCode = QStringLiteral("الكود غير صحيح أو انتهت صلاحيته.");
// A code stays valid for 15 minutes, which is 900 seconds from when it is issued.
constexpr int kCodeMinutes = 15;
// The attempt that takes the counter from 4 to 5 is still checked. A sixth finds 5 and is refused
// before any comparison.
constexpr int kCodeAttempts = 5;

// JSON numbers are accepted and printed with up to 17 significant digits, so 123456 becomes
// "123456". A code with leading zeros only survives when sent as a string. Null, booleans, objects
// and missing keys give a null QString.
QString text(const QJsonObject& o, const char* key) {
  const QJsonValue v = o.value(QLatin1String(key));
  if (v.isString()) return v.toString();
  if (v.isDouble()) return QString::number(v.toDouble(), 'g', 17);
  return {};
}

void checkEmail(FieldErrors& errors, const QString& email) {
  if (email.isEmpty()) errors.add(QStringLiteral("email"), QStringLiteral("اكتب البريد الإلكتروني"));
  else if (!looksLikeEmail(email)) errors.add(QStringLiteral("email"), QStringLiteral("البريد الإلكتروني غير صحيح"));
}

Reply login(Request& r, LoginThrottle& throttle) {
  const QJsonObject& body = r.json();
  const QString email = text(body, "email").trimmed();
  // The password is not trimmed, so spaces count as part of it.
  const QString password = text(body, "password");
  FieldErrors errors;
  checkEmail(errors, email);
  if (password.isEmpty()) errors.add(QStringLiteral("password"), QStringLiteral("اكتب كلمة المرور"));
  errors.throwIfAny();

  const QString key = emailKey(email);
  // The check comes before the database lookup, so refused attempts cost no hashing and are not
  // counted as failures.
  if (throttle.retryAfter(key, r.remoteAddr()) > 0) {
    throw HttpError(429, QStringLiteral("محاولات دخول كثيرة. انتظر قليلًا ثم حاول مرة أخرى."));
  }

  qint64 userId = 0;
  QString hash;
  {
    QSqlQuery q = db::exec(QStringLiteral("SELECT id, password_hash FROM users WHERE email_key = ?"), {key});
    if (q.next()) {
      userId = q.value(0).toLongLong();
      hash = q.value(1).toString();
    }
  }
  // For an unknown address the comma expression runs the dummy Argon2 check, discards its result
  // and yields false.
  const bool good = userId != 0 ? secrets::verifyPassword(hash, password)
                                : (secrets::verifyAgainstDummy(password), false);
  if (!good) {
    throttle.failed(key, r.remoteAddr());
    FieldErrors wrong;
    // An unknown address and a wrong password get the same message, filed under "email".
    wrong.add(QStringLiteral("email"), kWrongLogin);
    wrong.throwIfAny();
  }
  // Success clears only this address's failures. Failures counted against the client address
  // remain.
  throttle.succeeded(key);

  // The plain token appears only in this reply. The database keeps its sha256Hex.
  const QString token = secrets::randomToken();
  const QString now = db::nowIso();
  // A missing device name is stored as empty text, never as NULL.
  QString device = text(body, "device_name").left(100);
  // left() keeps a null QString null, so a missing device_name needs this explicit empty value.
  if (device.isNull()) device = QStringLiteral("");
  db::exec(QStringLiteral("INSERT INTO access_tokens (user_id, token_hash, device_name, created_at, last_used_at) "
                          "VALUES (?, ?, ?, ?, ?)"),
           {userId, secrets::sha256Hex(token), device, now, now});
  return Reply{200, QJsonObject{{QStringLiteral("token"), token}, {QStringLiteral("user"), userJson(userId)}}, {}};
}

Reply logout(Request& r) {
  // Only the token used for this request is deleted. Other devices stay signed in.
  db::exec(QStringLiteral("DELETE FROM access_tokens WHERE id = ?"), {r.caller().tokenId});
  return http::okMessage(QStringLiteral("تم تسجيل الخروج."));
}

Reply forgot(Request& r) {
  const QString email = text(r.json(), "email").trimmed();
  FieldErrors errors;
  checkEmail(errors, email);
  errors.throwIfAny();

  // An invalid QVariant means no row was found.
  const QVariant userId = db::scalar(QStringLiteral("SELECT id FROM users WHERE email_key = ?"), {emailKey(email)});
  // The code is generated and hashed even for unknown addresses, and the reply is the same either
  // way.
  const QString code = secrets::randomCode();
  // Hash in both branches: the time taken must not tell whether the address exists.
  const QString codeHash = secrets::hashPassword(code);
  if (userId.isValid()) {
    const QString now = db::nowIso();
    db::Transaction tx;
    // A new code replaces any earlier one.
    db::exec(QStringLiteral("UPDATE password_resets SET used_at = ? WHERE user_id = ? AND used_at IS NULL"),
             {now, userId});
    db::exec(QStringLiteral("INSERT INTO password_resets (user_id, code_hash, expires_at, created_at) "
                            "VALUES (?, ?, ?, ?)"),
             {userId, codeHash, db::isoAfterSeconds(kCodeMinutes * 60), now});
    // The mail is queued in the same transaction that stores its code.
    db::exec(QStringLiteral("INSERT INTO outbox (to_email, subject, body, created_at) VALUES (?, ?, ?, ?)"),
             {email, QStringLiteral("كود تغيير كلمة المرور"),
              QStringLiteral("كود تغيير كلمة المرور: %1\nالكود صالح لمدة %2 دقيقة. إن لم تطلبه فتجاهل هذه الرسالة.")
                  .arg(code)
                  .arg(kCodeMinutes),
              now});
    tx.commit();
  }
  return http::okMessage(kForgotAnswer);
}

Reply reset(Request& r) {
  const QJsonObject& body = r.json();
  const QString email = text(body, "email").trimmed();
  const QString code = text(body, "code").trimmed();
  const QString password = text(body, "password");
  FieldErrors errors;
  checkEmail(errors, email);
  static const QRegularExpression sixDigits(QStringLiteral("^[0-9]{6}$"));
  // The code must be exactly six ASCII digits. Password confirmation is compared only once the
  // password has at least 8 characters.
  if (!sixDigits.match(code).hasMatch()) errors.add(QStringLiteral("code"), QStringLiteral("الكود 6 أرقام"));
  if (password.size() < 8)
    errors.add(QStringLiteral("password"), rules::kShortPassword);
  else if (text(body, "password_confirmation") != password)
    errors.add(QStringLiteral("password_confirmation"), rules::kPasswordMismatch);
  errors.throwIfAny();

  // This one error is reused on every failure path, so unknown addresses, expired codes, exhausted
  // codes and wrong codes all look the same.
  FieldErrors badCode;
  badCode.add(QStringLiteral("code"), kBadCode);

  const QVariant userId = db::scalar(QStringLiteral("SELECT id FROM users WHERE email_key = ?"), {emailKey(email)});
  if (!userId.isValid()) {
    secrets::verifyAgainstDummy(code);
    badCode.throwIfAny();
  }
  // Claim one attempt before checking, so parallel guesses cannot exceed the limit.
  QVariant resetId;
  QString codeHash;
  {
    // The statement targets the caller's newest unused, unexpired code, and only while it has
    // fewer than 5 attempts. If no such code exists, RETURNING gives no row.
    QSqlQuery q = db::exec(
        QStringLiteral("UPDATE password_resets SET attempts = attempts + 1 WHERE id = ("
                       "SELECT id FROM password_resets WHERE user_id = ? AND used_at IS NULL AND expires_at > ? "
                       "ORDER BY id DESC LIMIT 1) AND attempts < ? RETURNING id, code_hash"),
        {userId, db::nowIso(), kCodeAttempts});
    if (q.next()) {
      resetId = q.value(0);
      codeHash = q.value(1).toString();
    }
  }
  if (!resetId.isValid()) {
    secrets::verifyAgainstDummy(code);
    badCode.throwIfAny();
  }
  // A wrong code has already used up its attempt.
  if (!secrets::verifyPassword(codeHash, code)) badCode.throwIfAny();

  // The slow hash is computed before the transaction opens, so it does not hold the transaction
  // open.
  const QString hash = secrets::hashPassword(password);
  const QString now = db::nowIso();
  db::Transaction tx;
  // When two correct requests race, only one sets used_at. The other gets no row back and fails as
  // a bad code.
  const QVariant claimed = db::scalar(
      QStringLiteral("UPDATE password_resets SET used_at = ? WHERE id = ? AND used_at IS NULL RETURNING id"),
      {now, resetId});
  if (!claimed.isValid()) badCode.throwIfAny();
  db::exec(QStringLiteral("UPDATE users SET password_hash = ?, updated_at = ? WHERE id = ?"), {hash, now, userId});
  // Whoever held the old password is signed out everywhere.
  db::exec(QStringLiteral("DELETE FROM access_tokens WHERE user_id = ?"), {userId});
  tx.commit();
  return http::okMessage(QStringLiteral("تم تغيير كلمة المرور، سجّل الدخول بكلمة المرور الجديدة."));
}

Reply answerInvitation(Request& r) {
  const qint64 memberId = r.id(QStringLiteral("memberId"));
  // Any answer other than the two accepted words gets 404.
  const QString answer = r.param(QStringLiteral("answer"));
  if (answer != QLatin1String("accept") && answer != QLatin1String("decline"))
    throw HttpError(404, QStringLiteral("المطلوب غير موجود."));
  const qint64 userId = r.caller().userId;
  db::Transaction tx;
  // The invitation must belong to the caller and still be pending. Accepting clears invited and
  // declining deletes the row, so a second answer gets 404.
  const QVariant found = db::scalar(
      QStringLiteral("SELECT id FROM memberships WHERE id = ? AND user_id = ? AND invited = 1"), {memberId, userId});
  if (!found.isValid()) throw HttpError(404, QStringLiteral("الدعوة غير موجودة أو تم الرد عليها."));
  QString message;
  if (answer == QLatin1String("accept")) {
    db::exec(QStringLiteral("UPDATE memberships SET invited = 0 WHERE id = ?"), {memberId});
    message = QStringLiteral("تم قبول الدعوة.");
  } else {
    db::exec(QStringLiteral("DELETE FROM memberships WHERE id = ?"), {memberId});
    message = QStringLiteral("تم رفض الدعوة.");
  }
  tx.commit();
  // The refreshed user is returned, so its memberships already reflect the answer.
  return http::okData(userJson(userId), message);
}

// Only the keys sent change; "phone": null clears the phone.
Reply updateMe(Request& r) {
  const QJsonObject& body = r.json();
  const qint64 userId = r.caller().userId;
  FieldErrors errors;
  QStringList sets;
  QVariantList values;
  if (body.contains(QLatin1String("name"))) {
    // A name that is not a string reads as empty and is rejected.
    const QString name = body.value(QLatin1String("name")).toString().trimmed();
    if (name.isEmpty()) errors.add(QStringLiteral("name"), QStringLiteral("اكتب الاسم"));
    sets << QStringLiteral("name = ?");
    values << name;
  }
  if (body.contains(QLatin1String("phone"))) {
    const QJsonValue v = body.value(QLatin1String("phone"));
    sets << QStringLiteral("phone = ?");
    if (v.isNull()) {
      // A typed null QString binds SQL NULL.
      values << QVariant(QMetaType(QMetaType::QString));
    } else {
      const QString phone = rules::digits(v.toString());
      // A non-string phone reads as empty and fails the check. The value stored is the one
      // rules::digits returns, not the text as sent.
      if (!v.isString() || !rules::isEgyptianMobile(phone)) errors.add(QStringLiteral("phone"), rules::kBadMobile);
      values << phone;
    }
  }
  errors.throwIfAny();
  if (!sets.isEmpty()) {
    // Binding order follows the SQL: the chosen columns' values, then updated_at, then the id.
    // Only fixed column fragments go into %1. A body with neither key skips the update but still
    // answers the user.
    values << db::nowIso() << userId;
    db::exec(QStringLiteral("UPDATE users SET %1, updated_at = ? WHERE id = ?").arg(sets.join(QStringLiteral(", "))),
             values);
  }
  return http::okData(userJson(userId), QStringLiteral("تم حفظ بياناتك."));
}

Reply unregisterDevice(Request& r) {
  const QString token = text(r.json(), "token").trimmed();
  if (token.isEmpty()) {
    FieldErrors e;
    e.add(QStringLiteral("token"), QStringLiteral("رمز الجهاز مطلوب"));
    e.throwIfAny();
  }
  // The delete is limited to the caller's own devices. An unknown token still gets the success
  // message.
  db::exec(QStringLiteral("DELETE FROM push_devices WHERE user_id = ? AND token = ?"), {r.caller().userId, token});
  return http::okMessage(QStringLiteral("تم إلغاء تسجيل الجهاز."));
}

}  // namespace

QString emailKey(const QString& email) { return email.trimmed().toLower(); }

bool looksLikeEmail(const QString& email) {
  // The address needs exactly one "@", no whitespace, and a dot with text on both sides after the
  // "@". It may have at most 254 characters.
  static const QRegularExpression rx(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
  return email.size() <= 254 && rx.match(email).hasMatch();
}

void registerAuthRoutes(http::Router& router, LoginThrottle& throttle) {
  // Login and the two password routes are the only routes registered as Public.
  router.post(QStringLiteral("/auth/login"), [&throttle](Request& r) { return login(r, throttle); },
              http::Access::Public);
  router.post(QStringLiteral("/auth/logout"), logout);
  router.get(QStringLiteral("/me"), [](Request& r) { return http::ok(userJson(r.caller().userId)); });
  router.patch(QStringLiteral("/me"), updateMe);
  router.post(QStringLiteral("/auth/password/forgot"), forgot, http::Access::Public);
  router.post(QStringLiteral("/auth/password/reset"), reset, http::Access::Public);
  router.post(QStringLiteral("/me/invitations/{memberId}/{answer}"), answerInvitation);
  router.del(QStringLiteral("/devices"), unregisterDevice);
}
