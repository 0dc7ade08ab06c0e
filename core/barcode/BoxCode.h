#pragma once

#include <QString>

#include <optional>

// What one scanned drug-box code says: the GS1 element string (bracketed "(01)…(17)…(10)…" or
// unbracketed "01…17…10…" with group separators) or a plain retail barcode.
struct BoxCode {
  QString raw;                   // trimmed; group separators inside are kept
  std::optional<QString> gtin;   // AI 01
  std::optional<QString> expiry; // AI 17 as "YYYY-MM-DD"
  std::optional<QString> batch;  // AI 10

  // Never fails: what cannot be read is simply absent.
  static BoxCode parse(const QString& text);

  // Whether a stored item barcode belongs to this box: the scanned text itself, or the GTIN
  // with leading zeros ignored (a stored 13-digit EAN matches the 14-digit GTIN "0" + EAN).
  bool matches(const std::optional<QString>& code) const;

  bool operator==(const BoxCode&) const = default;
};
