#include "core/SettingsCipher.h"

#include "core/Gbk.h"
#include "core/InstallSettings.h"

#include <gcrypt.h>

#include <memory>

namespace SettingsCipher {

namespace {

QByteArray keyBytes(const QString &keyText)
{
    QByteArray k = Gbk::encode(keyText).left(16);
    k.append(QByteArray(16 - k.size(), '\0'));
    return k;
}

int hexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Set up once for the whole run. libgcrypt rather than OpenSSL: every Qt
// program here already has it loaded (D-Bus brings it), so the cipher costs
// the start nothing, where OpenSSL was a library of its own to load and link.
bool libraryReady()
{
    static const bool ready = [] {
        if (gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P))
            return true;
        if (!gcry_check_version(GCRYPT_VERSION))
            return false;
        // No locked pages: they need a privilege the program does not have
        // (the library would warn at every start), and the deciphered values
        // live in ordinary memory afterwards anyway, as with the cipher used
        // before.
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        return true;
    }();
    return ready;
}

struct HandleClose {
    void operator()(gcry_cipher_hd_t h) const { gcry_cipher_close(h); }
};

// Whole blocks only; the callers fill or refuse the rest.
std::optional<QByteArray> aesEcb(const QByteArray &in, const QByteArray &key, bool encrypt)
{
    if (in.size() % 16 != 0 || !libraryReady())
        return std::nullopt;
    if (in.isEmpty())
        return QByteArray();
    gcry_cipher_hd_t raw = nullptr;
    if (gcry_cipher_open(&raw, GCRY_CIPHER_AES128, GCRY_CIPHER_MODE_ECB, 0) != 0)
        return std::nullopt;
    std::unique_ptr<gcry_cipher_handle, HandleClose> h(raw);
    if (gcry_cipher_setkey(h.get(), key.constData(), size_t(key.size())) != 0)
        return std::nullopt;
    QByteArray out(in.size(), '\0');
    const gcry_error_t e = encrypt
        ? gcry_cipher_encrypt(h.get(), out.data(), size_t(out.size()), in.constData(), size_t(in.size()))
        : gcry_cipher_decrypt(h.get(), out.data(), size_t(out.size()), in.constData(), size_t(in.size()));
    if (e != 0)
        return std::nullopt;
    return out;
}

} // namespace

std::optional<QByteArray> HexTextToBytes(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() / 2 + 1);
    for (int i = 0; i < text.size(); i += 2) {
        const int hi = hexDigit(text.at(i));
        if (hi < 0)
            return std::nullopt;
        if (i + 1 < text.size()) {
            const int lo = hexDigit(text.at(i + 1));
            if (lo < 0)
                return std::nullopt;
            out.append(char(hi * 16 + lo));
        } else {
            out.append(char(hi));
        }
    }
    return out;
}

Result DecryptFromHex(const QString &text, const QString &keyText)
{
    Result r;
    const std::optional<QByteArray> bytes = HexTextToBytes(text);
    if (!bytes) {
        r.error = QStringLiteral("设置值不是有效的十六进制文本");
        return r;
    }
    if (bytes->size() % 16 != 0) {
        r.error = QStringLiteral("设置值的长度不是16字节的整数倍");
        return r;
    }
    const std::optional<QByteArray> plain = aesEcb(*bytes, keyBytes(keyText), false);
    if (!plain) {
        r.error = QStringLiteral("设置值无法解密");
        return r;
    }
    r.ok = true;
    r.value = Gbk::decode(*plain);
    return r;
}

Result DecryptSettingValue(const QString &text)
{
    return DecryptSettingValue(text, InstallSettings::instance().cipherKey());
}

Result DecryptSettingValue(const QString &text, const QString &keyText)
{
    if (text.isEmpty()) {
        Result r;
        r.ok = true;
        return r;
    }
    return DecryptFromHex(text, keyText);
}

QString EncryptToHex(const QString &plain, const QString &keyText)
{
    if (plain.isEmpty())
        return {};
    QByteArray bytes = Gbk::encode(plain);
    if (bytes.size() % 16 != 0)
        bytes.append(QByteArray(16 - bytes.size() % 16, '\0'));
    const std::optional<QByteArray> c = aesEcb(bytes, keyBytes(keyText), true);
    return c ? QString::fromLatin1(c->toHex().toUpper()) : QString();
}

} // namespace SettingsCipher
