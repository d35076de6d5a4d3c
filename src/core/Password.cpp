#include "core/Password.h"

#include "core/InstallSettings.h"
#include "core/Sodium.h"

namespace Password {

QString unavailable()
{
    QString why;
    return sodiumFunctions(&why) ? QString() : why;
}

QString hash(const QString &plain)
{
    const SodiumFunctions *sodium = sodiumFunctions();
    if (!sodium)
        return {};
    const QByteArray p = plain.toUtf8();
    const bool minimum = InstallSettings::instance().minimumHashLimits();
    const unsigned long long ops = minimum ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t mem = minimum ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    char out[crypto_pwhash_STRBYTES];
    if (sodium->pwhashStr(out, p.constData(), p.size(), ops, mem) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool isHash(const QString &stored)
{
    return stored.startsWith(QLatin1String("$argon2"));
}

bool verify(const QString &stored, const QString &plain)
{
    if (!isHash(stored))
        return !stored.isEmpty() ? stored == plain : plain.isEmpty();
    const SodiumFunctions *sodium = sodiumFunctions();
    if (!sodium)
        return false;
    const QByteArray s = stored.toLatin1();
    const QByteArray p = plain.toUtf8();
    return sodium->pwhashStrVerify(s.constData(), p.constData(), p.size()) == 0;
}

} // namespace Password
