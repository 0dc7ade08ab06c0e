#include "barcode/BoxCode.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

// Test-only: prints a code readably when a case fails.
static void PrintTo(const BoxCode& c, std::ostream* os) {
  const auto text = [](const std::optional<QString>& v) {
    return v ? "\"" + v->toHtmlEscaped().replace(QChar(29), QStringLiteral("<GS>")).toStdString() + "\"" : "absent";
  };
  *os << "{raw " << text(c.raw) << ", gtin " << text(c.gtin) << ", expiry " << text(c.expiry) << ", batch "
      << text(c.batch) << "}";
}

namespace {

std::optional<QString> opt(const char16_t* s) {
  return s ? std::optional<QString>(QString::fromUtf16(s)) : std::nullopt;
}

// Group separators are spliced in as "\x1D" u"…" so that no hex digit runs on into them.
struct ParseCase {
  const char16_t* text;
  const char16_t* raw;
  const char16_t* gtin;
  const char16_t* expiry;
  const char16_t* batch;
};

void expectParses(const ParseCase& c) {
  const BoxCode expected{QString::fromUtf16(c.raw), opt(c.gtin), opt(c.expiry), opt(c.batch)};
  EXPECT_EQ(BoxCode::parse(QString::fromUtf16(c.text)), expected) << QString::fromUtf16(c.text).toStdString();
}

}  // namespace

TEST(BoxCode, ReadsTheBracketedForm) {
  const ParseCase cases[] = {
      {u"(01)06221234567890(17)250600(10)B12", u"(01)06221234567890(17)250600(10)B12", u"06221234567890",
       u"2025-06-30", u"B12"},
      // Separators inside a value are dropped; the raw text keeps them.
      {u"(01)0622123456\x1D" u"7890(10)AB\x1D" u"12", u"(01)0622123456\x1D" u"7890(10)AB\x1D" u"12",
       u"06221234567890", nullptr, u"AB12"},
      // Other AIs, of two to four digits, are passed over.
      {u"(21)S1(01)06221234567890(240)X(7003)2501011200(10)L1", u"(21)S1(01)06221234567890(240)X(7003)2501011200(10)L1",
       u"06221234567890", nullptr, u"L1"},
      // No length checks in this form.
      {u"(01)123(10)", u"(01)123(10)", u"123", nullptr, u""},
      // A later AI replaces the earlier one, a bad date with absent.
      {u"(10)A(17)250101(10)B(17)251301", u"(10)A(17)250101(10)B(17)251301", nullptr, nullptr, u"B"},
      // "(" not opening a 2-4 digit AI starts nothing: its text is skipped up to the next "(".
      {u"(1)X(12345)Y(ab)Z(10)L(01)", u"(1)X(12345)Y(ab)Z(10)L(01)", u"", nullptr, u"L"},
      {u"(10)a(b)(10 )c", u"(10)a(b)(10 )c", nullptr, nullptr, u"a"},
      {u"(", u"(", nullptr, nullptr, nullptr},
      // Surrounding white space goes first.
      {u" \t(10)LOT 7\r\n", u"(10)LOT 7", nullptr, nullptr, u"LOT 7"},
  };
  for (const auto& c : cases) expectParses(c);
}

TEST(BoxCode, WalksTheUnbracketedForm) {
  const ParseCase cases[] = {
      {u"010622123456789017261231" u"10ABC\x1D" u"21SER9", u"010622123456789017261231" u"10ABC\x1D" u"21SER9",
       u"06221234567890", u"2026-12-31", u"ABC"},
      {u"01062212345678901726123110ABC21SER9", u"01062212345678901726123110ABC21SER9", u"06221234567890",
       u"2026-12-31", u"ABC21SER9"},
      // A bad month loses the expiry only.
      {u"01062212345678901725130110L5", u"01062212345678901725130110L5", u"06221234567890", nullptr, u"L5"},
      // An unknown AI (24, or the start of 240) ends the walk; what came before stays.
      {u"010622123456789024012345", u"010622123456789024012345", u"06221234567890", nullptr, nullptr},
      {u"01062212345678901725063024010LOT", u"01062212345678901725063024010LOT", u"06221234567890", u"2025-06-30",
       nullptr},
      // 11 and 15 are read past; separators after an element are skipped, also a doubled one.
      {u"010622123456789011240101152501011725010010X\x1D\x1D" u"17270101",
       u"010622123456789011240101152501011725010010X\x1D\x1D" u"17270101", u"06221234567890", u"2027-01-01", u"X"},
      {u"0106221234567890\x1D" u"10Y", u"0106221234567890\x1D" u"10Y", u"06221234567890", nullptr, u"Y"},
      // Too short a fixed-length value stops the walk; a variable one may be empty.
      {u"0106221234567890172506", u"0106221234567890172506", u"06221234567890", nullptr, nullptr},
      {u"01062212345678901725063010", u"01062212345678901725063010", u"06221234567890", u"2025-06-30", u""},
      {u"01062212345678901", u"01062212345678901", u"06221234567890", nullptr, nullptr},
  };
  for (const auto& c : cases) expectParses(c);
}

TEST(BoxCode, ReadsNothingFromOtherTexts) {
  const ParseCase cases[] = {
      {u"6221234567890", u"6221234567890", nullptr, nullptr, nullptr},
      {u"010622123456789", u"010622123456789", nullptr, nullptr, nullptr},   // 13 digits after 01
      {u"01062212345678A0", u"01062212345678A0", nullptr, nullptr, nullptr},
      {u"0206221234567890", u"0206221234567890", nullptr, nullptr, nullptr},
      {u"\x1D" u"0106221234567890", u"\x1D" u"0106221234567890", nullptr, nullptr, nullptr},
      {u"بانادول ٥٠٠", u"بانادول ٥٠٠", nullptr, nullptr, nullptr},
      {u" \n\t ", u"", nullptr, nullptr, nullptr},
      {u"", u"", nullptr, nullptr, nullptr},
  };
  for (const auto& c : cases) expectParses(c);
}

TEST(BoxCode, ConvertsExpiryDates) {
  const struct {
    const char16_t* yymmdd;
    const char16_t* expected;
  } cases[] = {
      {u"261231", u"2026-12-31"}, {u"240200", u"2024-02-29"}, {u"230200", u"2023-02-28"},
      {u"251200", u"2025-12-31"}, {u"250600", u"2025-06-30"}, {u"000200", u"2000-02-29"},
      {u"990100", u"2099-01-31"}, {u"250631", u"2025-06-31"},  // the day is not checked against the month
      {u"250199", u"2025-01-99"}, {u"250001", nullptr},        {u"251301", nullptr},
      {u"25061", nullptr},        {u"2506011", nullptr},      {u"25O601", nullptr},
      {u"٢٥٠٦٠١", nullptr},       {u"", nullptr},
  };
  for (const auto& c : cases) {
    const QString value = QString::fromUtf16(c.yymmdd);
    EXPECT_EQ(BoxCode::parse(QStringLiteral("(17)") + value).expiry, opt(c.expected)) << value.toStdString();
  }
}

TEST(BoxCode, MatchesStoredBarcodes) {
  const QString box = QStringLiteral("(01)06221234567890(17)250600(10)B12");
  const struct {
    QString scanned;
    std::optional<QString> stored;
    bool expected;
  } cases[] = {
      {box, QStringLiteral("6221234567890"), true},  // the EAN inside the GTIN
      {box, QStringLiteral("06221234567890"), true},
      {box, QStringLiteral("0006221234567890"), true},
      {box, box, true},
      {box, QStringLiteral("6221234567891"), false},
      {box, QStringLiteral("62212345678900"), false},
      {box, QStringLiteral(""), false},
      {box, std::nullopt, false},
      {QStringLiteral("6221234567890"), QStringLiteral("6221234567890"), true},
      {QStringLiteral(" 6221234567890\n"), QStringLiteral("6221234567890"), true},
      // A plain EAN has no GTIN: only its exact text matches.
      {QStringLiteral("6221234567890"), QStringLiteral("06221234567890"), false},
      {QStringLiteral("بانادول"), QStringLiteral("بانادول"), true},
      {QStringLiteral("abc"), QStringLiteral("ABC"), false},
      {QStringLiteral(""), QStringLiteral(""), false},
      {QStringLiteral("0106221234567890") + QChar(29) + QStringLiteral("10X"),
       QStringLiteral("0106221234567890") + QChar(29) + QStringLiteral("10X"), true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BoxCode::parse(c.scanned).matches(c.stored), c.expected)
        << c.scanned.toStdString() << " / " << c.stored.value_or(QStringLiteral("<absent>")).toStdString();
}
