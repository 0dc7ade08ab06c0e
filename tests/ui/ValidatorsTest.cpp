/*
 * Tests the form validators: each returns nullopt for valid input, or the message to show.
 * asciiDigits is checked on its own because the others rely on the same digit mapping.
 */
#include "validators/Validators.h"

#include <gtest/gtest.h>

TEST(Validators, AsciiDigits) {
  EXPECT_EQ(asciiDigits(QStringLiteral("٠١٢٣٤٥٦٧٨٩")), QStringLiteral("0123456789"));
  // Only the digits change; Arabic letters, spaces and ASCII digits pass through unchanged.
  EXPECT_EQ(asciiDigits(QStringLiteral("رقم ١٥ و 7")), QStringLiteral("رقم 15 و 7"));
  EXPECT_EQ(asciiDigits(QString()), QString());
}

TEST(Validators, Required) {
  const QString fallback = QStringLiteral("هذا الحقل مطلوب");
  EXPECT_EQ(requiredField(QString()), fallback);
  // Input that is blank after trimming counts as empty and gets the default message.
  EXPECT_EQ(requiredField(QStringLiteral("  \n ")), fallback);
  // A second argument replaces the default message.
  EXPECT_EQ(requiredField(QString(), QStringLiteral("اكتب الاسم")), QStringLiteral("اكتب الاسم"));
  EXPECT_EQ(requiredField(QStringLiteral(" أ ")), std::nullopt);
}

TEST(Validators, Phone) {
  // Accepted forms, checked case by case: 11-digit numbers starting 010, 011, 012 or 015; the same
  // after 20, +20 or +200; with spaces or dashes; in Arabic-Indic digits.
  const char16_t* accepted[] = {
      u"01012345678",      u"01112345678",     u"01212345678",       u"01512345678",
      u"٠١٠١٢٣٤٥٦٧٨",      u"201012345678",     u"+201012345678",     u"+2001012345678",
      u"2001512345678",    u"010 1234 5678",    u"+20 10 1234 5678",  u"٠١٥-١٢٣٤-٥٦٧٨",
      u"+٢٠ ١٠ ١٢٣٤ ٥٦٧٨",
  };
  for (const char16_t* p : accepted) EXPECT_EQ(phoneField(QString::fromUtf16(p)), std::nullopt) << QString::fromUtf16(p).toStdString();

  const QString message = QStringLiteral("اكتب رقم موبايل مصري صحيح");
  // Refused: a 013 prefix, 10 or 12 digits, a 02 landline, empty input, letters, and a 21 country
  // prefix.
  const char16_t* refused[] = {u"01312345678", u"0101234567", u"010123456789", u"02123456789", u"", u"abc", u"2101012345678"};
  for (const char16_t* p : refused) EXPECT_EQ(phoneField(QString::fromUtf16(p)), message) << QString::fromUtf16(p).toStdString();
}

TEST(Validators, Email) {
  EXPECT_EQ(emailField(QStringLiteral(" a@b.eg ")), std::nullopt);
  EXPECT_EQ(emailField(QStringLiteral("owner@pharmacy.example.com")), std::nullopt);
  for (const char* bad : {"a@b", "a b@c.eg", "a@@b.eg", "@b.eg", "a@b."})
    EXPECT_EQ(emailField(QString::fromLatin1(bad)), QStringLiteral("البريد الإلكتروني غير صحيح")) << bad;
  // Blank input gets a different message from malformed input.
  EXPECT_EQ(emailField(QStringLiteral("   ")), QStringLiteral("اكتب البريد الإلكتروني"));
  EXPECT_EQ(emailField(QString()), QStringLiteral("اكتب البريد الإلكتروني"));
}
