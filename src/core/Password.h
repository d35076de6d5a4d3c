#pragma once

#include <QString>

// Operator passwords are stored only as libsodium Argon2id hashes.
namespace Password {

// Empty when passwords can be hashed and checked (the library started);
// otherwise why not, for the operator.
QString unavailable();
// Empty when it cannot be made.
QString hash(const QString &plain);
// True when the stored text is one of our hashes.
bool isHash(const QString &stored);
// Checks a typed password against a stored hash; a stored plain text (an
// old row) matches only the same text, and the caller then rehashes it. A
// hash never matches while unavailable() says why.
bool verify(const QString &stored, const QString &plain);

} // namespace Password
