/*
 * Table-driven unit tests for the registration helpers and the account data screen, calling static
 * and free functions directly. They cover joining a district with the typed address, and naming
 * and typing picked document files. They also check the fields of the multipart submit and
 * complete forms, and when the mobile number goes into the request body.
 */
#include "account/MyDataScreen.h"
#include "auth/RegistrationRules.h"
#include "repositories/RegistrationRepository.h"

#include <gtest/gtest.h>

using registration::combineAddress;
using registration::documentFromFile;

TEST(Registration, AddressCombinesTheDistrictUnlessNoneOrOther) {
  struct Case {
    std::optional<QString> district;
    QString typed;
    QString sent;
  };
  // The first case shows the typed text trimmed and joined after the district with a separator.
  // The second case's district adds nothing, blank typed text leaves just the district, and no
  // district leaves just the text.
  const Case cases[] = {
      {QStringLiteral("الدقي"), QStringLiteral("  12 شارع التحرير "), QStringLiteral("الدقي، 12 شارع التحرير")},
      {QStringLiteral("أخرى"), QStringLiteral("12 شارع التحرير"), QStringLiteral("12 شارع التحرير")},
      {QStringLiteral("الدقي"), QStringLiteral("   "), QStringLiteral("الدقي")},
      {std::nullopt, QStringLiteral("12 شارع التحرير"), QStringLiteral("12 شارع التحرير")},
  };
  for (const Case& c : cases) EXPECT_EQ(combineAddress(c.district, c.typed), c.sent) << c.typed.toStdString();
}

TEST(Registration, PickedFilesAreNamedAndTypedByTheirNames) {
  struct Case {
    const char* path;
    const char* name;
    const char* type;
  };
  // A path without an extension gets .jpg and image/jpeg. PNG and JPEG are recognised in any case
  // and keep their name. An extension such as .pdf gets .jpg appended and is typed as JPEG. The
  // first path uses backslashes, so the name is taken after the last backslash.
  const Case cases[] = {
      {"C:\\Users\\m\\Pictures\\licence", "licence.jpg", "image/jpeg"},
      {"/home/m/scan.PNG", "scan.PNG", "image/png"},
      {"/home/m/photo.JPEG", "photo.JPEG", "image/jpeg"},
      {"/home/m/notes.pdf", "notes.pdf.jpg", "image/jpeg"},
  };
  for (const Case& c : cases) {
    const UploadFile f = documentFromFile(QString::fromLatin1(c.path), QByteArray("x"));
    EXPECT_EQ(f.fileName, QString::fromLatin1(c.name)) << c.path;
    EXPECT_EQ(f.contentType, QString::fromLatin1(c.type)) << c.path;
  }
}

TEST(Registration, FormTrimsTextButNotPasswordsAndMapsTheLocation) {
  RegistrationForm r;
  r.name = QStringLiteral(" صيدلية الأمانة ");
  r.governorate = QStringLiteral("الجيزة");
  r.city = QStringLiteral("الدقي والمهندسين");
  r.ownerEmail = QStringLiteral(" new@example.com ");
  // The password has spaces at both ends on purpose: both password fields must keep them, while
  // the name and email are trimmed.
  r.password = QStringLiteral(" secret pass ");
  r.documents = {UploadFile{QStringLiteral("a.png"), QStringLiteral("image/png"), QByteArray("1")},
                 UploadFile{QStringLiteral("b.jpg"), QStringLiteral("image/jpeg"), QByteArray("2")}};
  const MultipartForm f = RegistrationRepository::submitForm(r);
  QMap<QString, QString> fields;
  for (const auto& [k, v] : f.fields) fields.insert(k, v);
  EXPECT_EQ(fields.value(QStringLiteral("type")), QStringLiteral("pharmacy"));
  EXPECT_EQ(fields.value(QStringLiteral("name_ar")), QStringLiteral("صيدلية الأمانة"));
  // The form's governorate is sent as city, and its city as area.
  EXPECT_EQ(fields.value(QStringLiteral("city")), QStringLiteral("الجيزة"));
  EXPECT_EQ(fields.value(QStringLiteral("area")), QStringLiteral("الدقي والمهندسين"));
  EXPECT_EQ(fields.value(QStringLiteral("owner_email")), QStringLiteral("new@example.com"));
  EXPECT_EQ(fields.value(QStringLiteral("password")), QStringLiteral(" secret pass "));
  EXPECT_EQ(fields.value(QStringLiteral("password_confirmation")), QStringLiteral(" secret pass "));
  ASSERT_EQ(f.files.size(), 2);
  // Every document goes under the same field name documents[], in the order given.
  EXPECT_EQ(f.files[0].first, QStringLiteral("documents[]"));
  EXPECT_EQ(f.files[1].second.fileName, QStringLiteral("b.jpg"));

  // completeForm's field names and their order are checked exactly, so adding, dropping or
  // reordering a field fails here; it carries no password or documents.
  const MultipartForm done = RegistrationRepository::completeForm(r);
  QStringList keys;
  for (const auto& [k, v] : done.fields) keys << k;
  EXPECT_EQ(keys, (QStringList{QStringLiteral("name_ar"), QStringLiteral("name_en"), QStringLiteral("phone"),
                               QStringLiteral("city"), QStringLiteral("area"), QStringLiteral("address"),
                               QStringLiteral("license_number")}));
}

TEST(MyData, SendsTheMobileOnlyWhenItChanged) {
  const std::optional<QString> stored = QStringLiteral("01001234567");
  // Unchanged (also when typed in Arabic-Indic digits): only the name.
  EXPECT_EQ(MyDataScreen::body(QStringLiteral(" منى "), QStringLiteral("01001234567"), stored),
            (QJsonObject{{QStringLiteral("name"), QStringLiteral("منى")}}));
  // Arabic-Indic digits are turned into ASCII before comparing, so the same number typed this way
  // counts as unchanged.
  EXPECT_EQ(MyDataScreen::body(QStringLiteral("منى"), QStringLiteral("٠١٠٠١٢٣٤٥٦٧"), stored),
            (QJsonObject{{QStringLiteral("name"), QStringLiteral("منى")}}));
  // Cleared: null.
  EXPECT_EQ(MyDataScreen::body(QStringLiteral("منى"), QStringLiteral("  "), stored),
            (QJsonObject{{QStringLiteral("name"), QStringLiteral("منى")}, {QStringLiteral("phone"), QJsonValue()}}));
  // Changed: the new number in ASCII digits.
  EXPECT_EQ(MyDataScreen::body(QStringLiteral("منى"), QStringLiteral("٠١١١٢٣٤٥٦٧٨"), stored),
            (QJsonObject{{QStringLiteral("name"), QStringLiteral("منى")}, {QStringLiteral("phone"), QStringLiteral("01112345678")}}));
  // With no stored number, an empty field is not a change.
  EXPECT_FALSE(MyDataScreen::mobileChanged(QString(), std::nullopt));
}
