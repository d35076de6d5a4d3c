#include "core/Password.h"

#include "core/InstallSettings.h"

#include <sodium.h>

namespace Password {

namespace {
void ensureInit()
{
    static const bool ok = sodium_init() >= 0;
    Q_UNUSED(ok);
}
} // namespace

QString hash(const QString &plain)
{
    ensureInit();
    const QByteArray p = plain.toUtf8();
    const bool minimum = InstallSettings::instance().minimumHashLimits();
    const unsigned long long ops = minimum ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t mem = minimum ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, p.constData(), p.size(), ops, mem) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool isHash(const QString &stored)
{
    return stored.startsWith(QLatin1String("$argon2"));
}

bool verify(const QString &stored, const QString &plain)
{
    ensureInit();
    if (!isHash(stored))
        return !stored.isEmpty() ? stored == plain : plain.isEmpty();
    const QByteArray s = stored.toLatin1();
    const QByteArray p = plain.toUtf8();
    return crypto_pwhash_str_verify(s.constData(), p.constData(), p.size()) == 0;
}

} // namespace Password
