#include "barcode/BoxCode.h"

namespace {

constexpr char16_t kGroupSeparator = 29;

// The element string's field separator: the group separator, or a NUL standing for it.
bool isSeparator(QChar c) { return c.unicode() == 0 || c.unicode() == kGroupSeparator; }

bool isDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

int digitPair(QStringView s, qsizetype at) { return (s[at].unicode() - u'0') * 10 + (s[at + 1].unicode() - u'0'); }

int daysInMonth(int year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

// YYMMDD as "YYYY-MM-DD"; day 00 is the month's last day. Other days pass through unchecked.
std::optional<QString> dateText(QStringView v) {
  if (v.size() != 6) return std::nullopt;
  for (const QChar c : v)
    if (!isDigit(c)) return std::nullopt;
  const int month = digitPair(v, 2);
  if (month < 1 || month > 12) return std::nullopt;
  const int year = 2000 + digitPair(v, 0);
  const int day = digitPair(v, 4) == 0 ? daysInMonth(year, month) : digitPair(v, 4);
  QString out(10, QLatin1Char('-'));
  const auto put2 = [&out](qsizetype at, int n) {
    out[at] = QChar(u'0' + n / 10);
    out[at + 1] = QChar(u'0' + n % 10);
  };
  put2(0, year / 100);
  put2(2, year % 100);
  put2(5, month);
  put2(8, day);
  return out;
}

QString withoutSeparators(QStringView v) {
  QString out;
  out.reserve(v.size());
  for (const QChar c : v)
    if (!isSeparator(c)) out.append(c);
  return out;
}

// Fixed-length values are taken as written, with a group separator read as the NUL that
// stands for it.
QString separatorsAsNul(QStringView v) {
  QString out = v.toString();
  out.replace(QChar(kGroupSeparator), QChar(0));
  return out;
}

// "(AI)value(AI)value…": AI of 2–4 digits, value up to the next "(" with separators dropped.
// A "(" that does not open an AI starts nothing; the text up to the next "(" is passed over.
void readBracketed(QStringView s, BoxCode& code) {
  const qsizetype n = s.size();
  qsizetype open = s.indexOf(u'(');
  while (open >= 0) {
    qsizetype digits = 0;
    while (open + 1 + digits < n && isDigit(s[open + 1 + digits])) ++digits;
    const qsizetype close = open + 1 + digits;
    const bool isAi = digits >= 2 && digits <= 4 && close < n && s[close] == u')';
    const qsizetype next = s.indexOf(u'(', isAi ? close + 1 : open + 1);
    if (isAi) {
      const QStringView ai = s.sliced(open + 1, digits);
      const qsizetype valueStart = close + 1;
      const QStringView value = s.sliced(valueStart, (next < 0 ? n : next) - valueStart);
      if (ai == u"01") code.gtin = withoutSeparators(value);
      else if (ai == u"17") code.expiry = dateText(withoutSeparators(value));
      else if (ai == u"10") code.batch = withoutSeparators(value);
    }
    open = next;
  }
}

// "01" + 14 digits, then two-digit AIs with fixed lengths or separator-ended values. The walk
// stops at the first AI it does not know (three- and four-digit AIs included).
void readUnbracketed(QStringView s, BoxCode& code) {
  const qsizetype n = s.size();
  qsizetype p = 0;
  while (n - p >= 2) {
    const QStringView ai = s.sliced(p, 2);
    const qsizetype from = p + 2;
    if (ai == u"01" || ai == u"17" || ai == u"11" || ai == u"15") {
      const qsizetype length = ai == u"01" ? 14 : 6;
      if (n - from < length) break;
      const QStringView value = s.sliced(from, length);
      if (ai == u"01") code.gtin = separatorsAsNul(value);
      else if (ai == u"17") code.expiry = dateText(value);
      p = from + length;
    } else if (ai == u"10" || ai == u"21") {
      qsizetype end = from;
      while (end < n && !isSeparator(s[end])) ++end;
      if (ai == u"10") code.batch = s.sliced(from, end - from).toString();
      p = end < n ? end + 1 : n;
    } else {
      break;
    }
    if (p < n && isSeparator(s[p])) ++p;
  }
}

bool startsWithGtin(QStringView s) {
  if (s.size() < 16 || !s.startsWith(u"01")) return false;
  for (qsizetype i = 2; i < 16; ++i)
    if (!isDigit(s[i])) return false;
  return true;
}

QStringView withoutLeadingZeros(QStringView s) {
  qsizetype i = 0;
  while (i < s.size() && s[i] == u'0') ++i;
  return s.sliced(i);
}

}  // namespace

BoxCode BoxCode::parse(const QString& text) {
  BoxCode code;
  code.raw = text.trimmed();
  const QStringView s = code.raw;
  if (s.startsWith(u'(')) readBracketed(s, code);
  else if (startsWithGtin(s)) readUnbracketed(s, code);
  return code;
}

bool BoxCode::matches(const std::optional<QString>& code) const {
  if (!code || code->isEmpty()) return false;
  if (*code == raw) return true;
  if (!gtin) return false;
  return withoutLeadingZeros(*code) == withoutLeadingZeros(*gtin);
}
