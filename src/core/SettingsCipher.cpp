#include "core/SettingsCipher.h"

#include "core/Gbk.h"
#include "core/InstallSettings.h"

#include <openssl/evp.h>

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

// Fetched once for the whole run: the first fetch sets up the library (its
// configuration, its providers).
const EVP_CIPHER *aes128Ecb()
{
    static EVP_CIPHER *const cipher = EVP_CIPHER_fetch(nullptr, "AES-128-ECB", nullptr);
    return cipher;
}

struct CtxFree {
    void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
};

std::optional<QByteArray> aesEcb(const QByteArray &in, const QByteArray &key, bool encrypt)
{
    const EVP_CIPHER *cipher = aes128Ecb();
    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!cipher || !ctx)
        return std::nullopt;
    if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr,
                          reinterpret_cast<const unsigned char *>(key.constData()), nullptr,
                          encrypt ? 1 : 0) != 1)
        return std::nullopt;
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    QByteArray out(in.size() + 16, '\0');
    int len = 0;
    int total = 0;
    if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &len,
                         reinterpret_cast<const unsigned char *>(in.constData()), int(in.size())) != 1)
        return std::nullopt;
    total = len;
    if (EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(out.data()) + total, &len) != 1)
        return std::nullopt;
    total += len;
    out.truncate(total);
    return out;
}

} // namespace

void prepare()
{
    aes128Ecb();
}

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
