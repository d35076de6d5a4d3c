/*
 * Makes and checks password hashes with libsodium, whose start-up is tested once and must succeed
 * before either call into it.
 */
#include "core/Password.h"

#include "core/InstallSettings.h"

#include <sodium.h>

namespace Password {

namespace {

// Once for the run; false only when the library cannot start (it found no
// source of random numbers).
bool sodiumReady()
{
    // sodium_init() gives 1 when the library was already started, so only a negative result is a
    // failure.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

QString unavailable()
{
    return sodiumReady() ? QString() : QStringLiteral("libsodium 初始化失败");
}

QString hash(const QString &plain)
{
    if (!sodiumReady())
        return {};
    const QByteArray p = plain.toUtf8();
    const bool minimum = InstallSettings::instance().minimumHashLimits();
    const unsigned long long ops = minimum ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t mem = minimum ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    // The text made here carries its salt and both limits, so verify() needs neither, and hashes
    // made under other limits still check.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, p.constData(), p.size(), ops, mem) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool isHash(const QString &stored)
{
    // The prefix covers argon2i as well as argon2id.
    return stored.startsWith(QLatin1String("$argon2"));
}

bool verify(const QString &stored, const QString &plain)
{
    if (!isHash(stored))
        return !stored.isEmpty() ? stored == plain : plain.isEmpty();
    if (!sodiumReady())
        return false;
    const QByteArray s = stored.toLatin1();
    const QByteArray p = plain.toUtf8();
    return crypto_pwhash_str_verify(s.constData(), p.constData(), p.size()) == 0;
}

} // namespace Password
