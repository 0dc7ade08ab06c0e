// libFuzzer target: BoxCode::parse and matches on any bytes must neither crash nor hang, and
// what they answer must keep the rules below.
#include "barcode/BoxCode.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

bool isExpiryText(const QString& s) {
  if (s.size() != 10 || s[4] != u'-' || s[7] != u'-' || !s.startsWith(u"20")) return false;
  for (const qsizetype i : {2, 3, 5, 6, 8, 9})
    if (s[i] < u'0' || s[i] > u'9') return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto* bytes = reinterpret_cast<const char*>(data);
  const auto length = static_cast<qsizetype>(size);
  // Latin-1 reaches every byte, group separators and NULs included; UTF-8 reaches other scripts.
  for (const QString& text : {QString::fromLatin1(bytes, length), QString::fromUtf8(bytes, length)}) {
    const BoxCode code = BoxCode::parse(text);
    check(code.raw == text.trimmed());
    check(BoxCode::parse(code.raw) == code);
    check(code.raw.isEmpty() != code.matches(code.raw));
    if (code.gtin && !code.gtin->isEmpty()) check(code.matches(code.gtin));
    if (code.expiry) check(isExpiryText(*code.expiry));
    if (!code.raw.startsWith(u'(') && code.gtin) check(code.gtin->size() == 14);
    // A stored barcode taken from the other half of the input.
    const QString stored = text.sliced(text.size() / 2);
    code.matches(stored);
  }
  return 0;
}
