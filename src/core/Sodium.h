#pragma once

#include <QString>

#include <sodium.h>

// The libsodium functions the program calls, loaded by the library's soname
// on first use: only a log-in, a password change and the installer hash, and
// starting the program does not wait to load and link the library.
struct SodiumFunctions
{
    decltype(&::crypto_pwhash_str) pwhashStr = nullptr;
    decltype(&::crypto_pwhash_str_verify) pwhashStrVerify = nullptr;
    decltype(&::randombytes_uniform) randomUniform = nullptr;
};

// The functions, the library loaded and initialised on the first call;
// nullptr, with the reason for the operator in *error, when that fails.
const SodiumFunctions *sodiumFunctions(QString *error = nullptr);
