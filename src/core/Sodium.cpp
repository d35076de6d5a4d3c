/*
 * Resolves libsodium's functions by soname and initialises the library before the table is handed
 * out.
 */
#include "core/Sodium.h"

#include "platform/Module.h"

namespace {

bool fill(SodiumFunctions &f, QString *error)
{
    const char *so = TSG_SODIUM_SONAME;
    // Needed only here, so it stays a local and not a member of the table.
    decltype(&::sodium_init) init = nullptr;
    if (!(platform::libraryFunction(so, "sodium_init", init, error)
          && platform::libraryFunction(so, "crypto_pwhash_str", f.pwhashStr, error)
          && platform::libraryFunction(so, "crypto_pwhash_str_verify", f.pwhashStrVerify, error)
          && platform::libraryFunction(so, "randombytes_uniform", f.randomUniform, error)))
        return false;
    // sodium_init returns 1 when already initialised, so only a negative result is a failure.
    if (init() < 0) {
        *error = QStringLiteral("libsodium 初始化失败");
        return false;
    }
    return true;
}

} // namespace

const SodiumFunctions *sodiumFunctions(QString *error)
{
    return platform::functionTable<SodiumFunctions, fill>(error);
}
