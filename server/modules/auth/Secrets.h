#pragma once

#include <QString>

// Password hashing (Argon2id) and random tokens, all through libsodium.
namespace secrets {

void init();  // once per process, before any other call

QString hashPassword(const QString& password);
bool verifyPassword(const QString& hash, const QString& password);
// Burns the same time as a real check, so an unknown address answers as slowly as a known one.
void verifyAgainstDummy(const QString& password);

// 32 random bytes, URL-safe base64 without padding.
QString randomToken();
// Six random decimal digits.
QString randomCode();
// SHA-256 as lower-case hex: how bearer tokens are kept in the database.
QString sha256Hex(const QString& text);

}  // namespace secrets
