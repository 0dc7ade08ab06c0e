/*
 * Wraps libsodium to hash and verify passwords in its self-describing string format, to make
 * random tokens and six-digit codes, and to compute SHA-256 hex digests. init must run first: it
 * starts libsodium and builds the dummy hash up front, so the first check against an unknown
 * address is no faster than later ones.
 */
#include "Secrets.h"

#include <sodium.h>

#include <QByteArray>

#include <array>
#include <stdexcept>

namespace secrets {
namespace {

QByteArray dummyHash() {
  // A function-local static is built once, with initialisation that C++ makes thread-safe.
  static const QByteArray h = hashPassword(QStringLiteral("no-such-account-password")).toUtf8();
  return h;
}

}  // namespace

void init() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium failed to start");
  dummyHash();
}

QString hashPassword(const QString& password) {
  const QByteArray pw = password.toUtf8();
  std::array<char, crypto_pwhash_STRBYTES> out{};
  if (crypto_pwhash_str(out.data(), pw.constData(), static_cast<unsigned long long>(pw.size()),
                        crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    throw std::runtime_error("out of memory while hashing a password");
  }
  // The output is NUL-terminated ASCII, and fromLatin1 stops at that NUL.
  return QString::fromLatin1(out.data());
}

bool verifyPassword(const QString& hash, const QString& password) {
  const QByteArray h = hash.toLatin1();
  const QByteArray pw = password.toUtf8();
  // A malformed hash also gives false.
  return crypto_pwhash_str_verify(h.constData(), pw.constData(), static_cast<unsigned long long>(pw.size())) == 0;
}

void verifyAgainstDummy(const QString& password) {
  verifyPassword(QString::fromLatin1(dummyHash()), password);
}

QString randomToken() {
  std::array<unsigned char, 32> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  // 32 bytes encode to 43 characters from the base64url alphabet, which FileStore::path accepts.
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes.data()), bytes.size())
                                 .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString randomCode() {
  // randombytes_uniform gives 0 to 999999 without modulo bias, and the value is zero-padded: 42
  // becomes "000042".
  return QStringLiteral("%1").arg(randombytes_uniform(1000000), 6, 10, QLatin1Char('0'));
}

QString sha256Hex(const QString& text) {
  const QByteArray in = text.toUtf8();
  std::array<unsigned char, crypto_hash_sha256_BYTES> out{};
  crypto_hash_sha256(out.data(), reinterpret_cast<const unsigned char*>(in.constData()),
                     static_cast<unsigned long long>(in.size()));
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(out.data()), out.size()).toHex());
}

}  // namespace secrets
