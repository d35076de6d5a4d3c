#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Values of settings section [a]: upper-case hex of AES-128 in ECB mode,
// the last block filled with zero bytes, under the installation's key.
namespace SettingsCipher {

struct Result {
    bool ok = false;
    QString value;  // deciphered text, zero fill still at its end
    QString error;
};

// Each pair of hex digits becomes one byte; a lone last digit a byte of its
// own. Nothing when a character is not a hex digit.
std::optional<QByteArray> HexTextToBytes(const QString &text);
// Deciphers all whole blocks under the first 16 bytes of the key text.
Result DecryptFromHex(const QString &text, const QString &keyText);
// The key of the installation settings; empty input gives an empty value.
Result DecryptSettingValue(const QString &text);
Result DecryptSettingValue(const QString &text, const QString &keyText);

// The installation tool's direction.
QString EncryptToHex(const QString &plain, const QString &keyText);

} // namespace SettingsCipher
