/*
 * Tests the public multipart registration of a pharmacy and the signed-in completion of an
 * incomplete one. A valid registration creates a pending facility, its owner account and its
 * documents. File types come from the bytes, and files are stored under server-chosen names in an
 * owner-only directory. Each refused form returns 422 with exactly the expected fields and creates
 * no account or file; one client is held to ten attempts, and completion activates a facility only
 * once.
 */
#include "Forms.h"
#include "ServerFixture.h"

#include <QDir>
#include <QFileInfo>

using RegistrationTest = ServerTest;
ZELU_BOTH_BACKENDS(RegistrationTest);

namespace {

// Leading spaces are part of the value; the mismatch case below sends the same text without them
// as its confirmation.
const QString kPassword = QStringLiteral("  Secret-Pass-9");

// Lists every message for one field, in order, and is empty when there are none, so comparing
// against a one-item list also checks that there is only one.
QStringList messages(const JsonReply& r, const QString& field) {
  QStringList out;
  for (const QJsonValue& v : r.body[QStringLiteral("errors")][field].toArray()) out << v.toString();
  return out;
}

}  // namespace

TEST_P(RegistrationTest, NewPharmacyWaitsForReviewWithItsOwnerAndDocuments) {
  // The address is sent padded and in mixed case, and is later signed in with in lower case.
  Form form = validRegistration(QStringLiteral(" New.Owner@Example.com "));
  const QByteArray png = imageBytes("PNG");
  const QByteArray jpeg = imageBytes("JPEG");
  ASSERT_FALSE(png.isEmpty());
  ASSERT_FALSE(jpeg.isEmpty());
  // The declared types are wrong on purpose: the bytes decide.
  form.files = {document(QStringLiteral("license.png"), png, QStringLiteral("text/plain")),
                document(QStringLiteral("../../front.jpg"), jpeg, QStringLiteral("application/octet-stream"))};
  const JsonReply r = anonymous()->postMultipart(QStringLiteral("/provider-registrations"), form.parts());
  ASSERT_EQ(r.status, 201) << r.raw.toStdString();
  EXPECT_EQ(str(r.body[QStringLiteral("message")]), "تم استلام طلبك. سنراجع البيانات ونفعّل الحساب قريبًا.");

  // The password is kept as typed, spaces and all; the address matches in any case.
  auto owner = signIn(QStringLiteral("new.owner@example.com"), kPassword);
  const QJsonObject user = owner->get(QStringLiteral("/me")).body[QStringLiteral("data")].toObject();
  EXPECT_EQ(str(user[QStringLiteral("name")]), "عمرو شريف");
  EXPECT_EQ(str(user[QStringLiteral("phone")]), "01005551234");
  const QJsonArray ms = user[QStringLiteral("memberships")].toArray();
  ASSERT_EQ(ms.size(), 1);
  EXPECT_EQ(str(ms[0][QStringLiteral("role")]), "owner");
  EXPECT_EQ(str(ms[0][QStringLiteral("provider_status")]), "pending");
  EXPECT_EQ(str(ms[0][QStringLiteral("provider_type")]), "pharmacy");

  // The single membership is pending, and the facility is read through its provider_id.
  const QString fid = QString::number(ms[0][QStringLiteral("provider_id")].toInteger());
  const QJsonObject facility = owner->get(QStringLiteral("/provider/") + fid).body[QStringLiteral("data")].toObject();
  EXPECT_EQ(str(facility[QStringLiteral("name_ar")]), "صيدلية الهدى");
  EXPECT_EQ(str(facility[QStringLiteral("phone")]), "0223456789");
  EXPECT_EQ(str(facility[QStringLiteral("city")]), "القاهرة");
  EXPECT_EQ(str(facility[QStringLiteral("area")]), "مصر الجديدة");
  EXPECT_EQ(str(facility[QStringLiteral("address")]), "9 شارع الحجاز");
  EXPECT_EQ(str(facility[QStringLiteral("license_number")]), "LIC-77881");

  const QJsonArray docs = owner->get(QStringLiteral("/provider/%1/documents").arg(fid)).body[QStringLiteral("data")].toArray();
  ASSERT_EQ(docs.size(), 2);
  // Documents come back in upload order, each with the type found from its bytes and its byte
  // count.
  EXPECT_EQ(str(docs[0][QStringLiteral("mime")]), "image/png");
  EXPECT_EQ(docs[0][QStringLiteral("size")].toInteger(), png.size());
  EXPECT_EQ(str(docs[1][QStringLiteral("mime")]), "image/jpeg");
  EXPECT_EQ(docs[1][QStringLiteral("size")].toInteger(), jpeg.size());

  {
    // Owner-only, under names of the server's choosing.
    const QFileInfo dir(server->filesDir());
    // The files directory grants no read or search bits to group or others.
    EXPECT_EQ(dir.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther), 0);
    const QStringList stored = QDir(dir.filePath()).entryList(QDir::Files);
    EXPECT_EQ(stored.size(), 2);
    // No stored name contains a dot, so neither the sent names nor their extensions, including the
    // one with ../.., are used on disk.
    for (const QString& name : stored) EXPECT_FALSE(name.contains(QLatin1Char('.'))) << name.toStdString();
  }
}

TEST_P(RegistrationTest, RefusalsNameTheFieldAndCreateNothing) {
  const QByteArray png = imageBytes("PNG");
  // huge is the PNG padded to 5 × 1024 × 1024 + 1 = 5242881 bytes, one byte over 5 MiB.
  QByteArray huge = png;
  huge.resize(5 * 1024 * 1024 + 1, 'x');
  struct Case {
    const char* what;
    std::function<void(Form&)> change;
    QList<QPair<const char*, const char*>> errors;
  };
  // Each case changes a valid form so that only the listed fields fail. In the mismatch case the
  // confirmation lacks the password's leading spaces, so the password is compared as typed.
  const QList<Case> cases = {
      {"taken e-mail", [](Form& f) { f.fields[QStringLiteral("owner_email")] = QStringLiteral("OWNER@example.com"); },
       {{"owner_email", "هذا البريد الإلكتروني مسجل بالفعل. سجّل الدخول أو استخدم بريدًا آخر."}}},
      {"mismatch", [](Form& f) { f.fields[QStringLiteral("password_confirmation")] = QStringLiteral("Secret-Pass-9"); },
       {{"password_confirmation", "كلمة المرور غير متطابقة"}}},
      {"short password",
       [](Form& f) {
         f.fields[QStringLiteral("password")] = QStringLiteral("short12");
         f.fields[QStringLiteral("password_confirmation")] = QStringLiteral("short12");
       },
       {{"password", "كلمة المرور يجب ألا تقل عن 8 أحرف"}}},
      {"landline as owner phone", [](Form& f) { f.fields[QStringLiteral("owner_phone")] = QStringLiteral("0223456789"); },
       {{"owner_phone", "اكتب رقم موبايل مصري صحيح"}}},
      {"text named x.png",
       [](Form& f) { f.files = {document(QStringLiteral("x.png"), "hello, not an image")}; },
       {{"documents", "الملف x.png ليس صورة PNG أو JPEG."}}},
      {"six documents",
       [&png](Form& f) {
         // Six copies of one valid PNG exceed the limit of five.
         for (int i = 0; i < 6; ++i) f.files << document(QStringLiteral("p%1.png").arg(i), png);
       },
       {{"documents", "الحد الأقصى 5 صور."}}},
      {"image over 5 MiB", [&huge](Form& f) { f.files = {document(QStringLiteral("big.png"), huge)}; },
       {{"documents", "حجم الصورة يجب ألا يزيد عن 5 ميجابايت."}}},
      {"several at once",
       [](Form& f) {
         // Five faults at once: an unsupported type, a blank Arabic name, a missing license
         // number, a short phone in Arabic-Indic digits with a dash, and a malformed address; each
         // is reported on its own field.
         f.fields[QStringLiteral("type")] = QStringLiteral("hospital");
         f.fields[QStringLiteral("name_ar")] = QStringLiteral("   ");
         f.fields.remove(QStringLiteral("license_number"));
         f.fields[QStringLiteral("phone")] = QStringLiteral("١٢٣-٤٥");
         f.fields[QStringLiteral("owner_email")] = QStringLiteral("not-an-email");
       },
       {{"type", "اختر نوع المنشأة"},
        {"name_ar", "هذا الحقل مطلوب"},
        {"license_number", "هذا الحقل مطلوب"},
        {"phone", "اكتب رقم هاتف صحيح"},
        {"owner_email", "البريد الإلكتروني غير صحيح"}}},
  };
  auto c = anonymous();
  for (const Case& k : cases) {
    // Each case gets a fresh valid form, all for one address that must never get an account.
    Form form = validRegistration(QStringLiteral("refused@example.com"));
    k.change(form);
    const JsonReply r = c->postMultipart(QStringLiteral("/provider-registrations"), form.parts());
    ASSERT_EQ(r.status, 422) << k.what << ": " << r.raw.toStdString();
    const QJsonObject errors = r.body[QStringLiteral("errors")].toObject();
    // errors must hold exactly the listed fields, and each field exactly one message.
    EXPECT_EQ(errors.size(), k.errors.size()) << k.what << ": " << r.raw.toStdString();
    for (const auto& [field, message] : k.errors) {
      EXPECT_EQ(messages(r, QString::fromLatin1(field)), QStringList{QString::fromUtf8(message)})
          << k.what << ": " << r.raw.toStdString();
    }
  }
  // None of them made an account or left a file behind.
  EXPECT_EQ(anonymous()->login(QStringLiteral("refused@example.com"), kPassword).status, 422);
  // Checked only on SQLite, where the files directory is the database path plus .files.
  if (GetParam() == Backend::Sqlite) {
    EXPECT_TRUE(QDir(server->db() + QStringLiteral(".files")).entryList(QDir::Files).isEmpty());
  }
}

TEST_P(RegistrationTest, OneClientAddressIsLimitedToTenAttemptsAnHour) {
  auto c = anonymous();
  // Ten incomplete forms are refused with 422 and still count toward the limit.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(c->postMultipart(QStringLiteral("/provider-registrations"), {{QStringLiteral("type"), "pharmacy"}}).status, 422);
  const JsonReply r = c->postMultipart(QStringLiteral("/provider-registrations"),
                                       validRegistration(QStringLiteral("late@example.com")).parts());
  // The eleventh attempt is valid yet gets 429 with a message, and it creates no account.
  EXPECT_EQ(r.status, 429);
  EXPECT_FALSE(r.body[QStringLiteral("message")].toString().isEmpty());
  EXPECT_EQ(anonymous()->login(QStringLiteral("late@example.com"), kPassword).status, 422);
}

TEST_P(RegistrationTest, CompletingActivatesTheOwnersIncompletePharmacyOnce) {
  auto owner = signIn(QStringLiteral("incomplete@example.com"));
  const QJsonObject before = membership(owner->get(QStringLiteral("/me")).body[QStringLiteral("data")].toObject(),
                                        QStringLiteral("صيدلية الحياة"));
  // The account's pharmacy starts incomplete; fid is its id.
  ASSERT_EQ(str(before[QStringLiteral("provider_status")]), "incomplete");
  const QString fid = QString::number(before[QStringLiteral("provider_id")].toInteger());

  Form form;
  // Every field but address is given, so address is the only refusal.
  form.fields = {{QStringLiteral("name_ar"), QStringLiteral("صيدلية الحياة")},
                 {QStringLiteral("name_en"), QStringLiteral("Al Hayah Pharmacy")},
                 {QStringLiteral("phone"), QStringLiteral("0222 111 333")},
                 {QStringLiteral("city"), QStringLiteral("الجيزة")},
                 {QStringLiteral("area"), QStringLiteral("الهرم")},
                 {QStringLiteral("license_number"), QStringLiteral("LIC-55001")}};
  // Without an address it stays incomplete.
  const JsonReply missing = owner->postMultipart(QStringLiteral("/provider/complete-registration"), form.parts());
  ASSERT_EQ(missing.status, 422) << missing.raw.toStdString();
  EXPECT_EQ(messages(missing, QStringLiteral("address")), QStringList{QStringLiteral("هذا الحقل مطلوب")});
  EXPECT_EQ(str(owner->get(QStringLiteral("/provider/") + fid).body[QStringLiteral("data")][QStringLiteral("status")]),
            "incomplete");

  form.fields[QStringLiteral("address")] = QStringLiteral("14 شارع الهرم");
  // Now the address and one JPEG document are added; the phone sent with spaces is stored as
  // 0222111333.
  form.files = {document(QStringLiteral("license.jpg"), imageBytes("JPEG"), QStringLiteral("image/jpeg"))};
  const JsonReply done = owner->postMultipart(QStringLiteral("/provider/complete-registration"), form.parts());
  ASSERT_EQ(done.status, 200) << done.raw.toStdString();
  EXPECT_EQ(str(done.body[QStringLiteral("message")]), "تم استكمال البيانات وتفعيل الحساب.");

  const QJsonObject facility = owner->get(QStringLiteral("/provider/") + fid).body[QStringLiteral("data")].toObject();
  EXPECT_EQ(str(facility[QStringLiteral("status")]), "active");
  EXPECT_EQ(str(facility[QStringLiteral("name_en")]), "Al Hayah Pharmacy");
  EXPECT_EQ(str(facility[QStringLiteral("phone")]), "0222111333");
  EXPECT_EQ(str(facility[QStringLiteral("city")]), "الجيزة");
  EXPECT_EQ(str(facility[QStringLiteral("address")]), "14 شارع الهرم");
  EXPECT_EQ(str(facility[QStringLiteral("license_number")]), "LIC-55001");
  const QJsonArray docs = owner->get(QStringLiteral("/provider/%1/documents").arg(fid)).body[QStringLiteral("data")].toArray();
  ASSERT_EQ(docs.size(), 1);
  EXPECT_EQ(str(docs[0][QStringLiteral("mime")]), "image/jpeg");

  // Nothing is left to complete, for her or for an owner who never had anything incomplete.
  for (const char* email : {"incomplete@example.com", "owner@example.com"}) {
    // The same form again gives 404, both for the owner whose pharmacy is now active and for an
    // owner with nothing incomplete.
    const JsonReply again = signIn(QString::fromLatin1(email))
                                ->postMultipart(QStringLiteral("/provider/complete-registration"), form.parts());
    EXPECT_EQ(again.status, 404) << email;
    EXPECT_EQ(str(again.body[QStringLiteral("message")]), "لا توجد منشأة تحتاج استكمال البيانات.") << email;
  }
  // Without a session the endpoint answers 401.
  EXPECT_EQ(anonymous()->postMultipart(QStringLiteral("/provider/complete-registration"), form.parts()).status, 401);
}
