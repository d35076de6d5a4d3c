/*
 * Maps typed keys onto the one IniFile and builds the text of a new settings file. The key's type
 * picks the overload, which passes on the section, the key's spelling and the default; a Secret is
 * deciphered as well. NewFile gathers values by section and key, and its text() lays them over an
 * ordered list of defaults.
 */
#include "core/Settings.h"

#include "core/SettingsCipher.h"

#include <QList>

namespace {

template <typename Key> IniFile::Entry entry(const Key &key, const QString &def)
{
    return { key.section.toString(), key.key.toString(), def };
}
IniFile::Entry entry(const Settings::Text &key)
{
    return entry(key, key.def.toString());
}
IniFile::Entry entry(const Settings::Number &key)
{
    return entry(key, QString::number(key.def));
}
IniFile::Entry entry(const Settings::Flag &key)
{
    return entry(key, key.def ? QStringLiteral("1") : QStringLiteral("0"));
}
// A new file holds a secret only as the installation tool enciphered it.
IniFile::Entry entry(const Settings::Secret &key)
{
    // The plain default stays out of the file, since read() would try to decipher it there.
    return entry(key, QString());
}

// The keys of a new home's file, in the file's order.
QList<IniFile::Entry> newFileEntries()
{
    using S = Settings;
    // text() walks this list alone, so a value set for a key that is not listed here never reaches
    // the file.
    return {
        entry(S::net),
        entry(S::server),
        entry(S::serverUser),
        entry(S::serverPassword),
        entry(S::database),
        entry(S::neutralBranding),
        entry(S::listMode),
        entry(S::z3950Host),
        entry(S::z3950Port),
        entry(S::z3950Database),
        entry(S::z3950User),
        entry(S::z3950Password),
        entry(S::marcServerSource),
        entry(S::backgroundPicture),
        entry(S::skin),
        entry(S::cardReaderPort),
        entry(S::openCardReader),
    };
}

} // namespace

QString Settings::read(const Text &key) const
{
    return m_file.readString(key.section.toString(), key.key.toString(), key.def.toString());
}

std::optional<QString> Settings::find(const Text &key) const
{
    // Asked first, because read() would put the key's default in place of a missing key.
    if (!m_file.hasKey(key.section.toString(), key.key.toString()))
        return std::nullopt;
    return read(key);
}

int Settings::read(const Number &key) const
{
    return m_file.readInteger(key.section.toString(), key.key.toString(), key.def);
}

bool Settings::read(const Flag &key) const
{
    return m_file.readBool(key.section.toString(), key.key.toString(), key.def);
}

std::optional<QString> Settings::read(const Secret &key) const
{
    const QString section = key.section.toString();
    const QString name = key.key.toString();
    // The default is plain text and must not go through the cipher: "210" would be taken as two
    // bytes, not a whole block, and be refused.
    if (!m_file.hasKey(section, name))
        return key.def.toString();
    const SettingsCipher::Result r = SettingsCipher::DecryptSettingValue(m_file.readString(section, name));
    if (!r.ok)
        return std::nullopt;
    QString value = r.value.trimmed();
    // The zero fill of the last block is not whitespace to trimmed().
    while (value.endsWith(QChar(0)))
        value.chop(1);
    // Blanks before the zero fill reach the end only now: "210 " plus twelve zeros loses the zeros
    // above and the blank here.
    return value.trimmed();
}

bool Settings::write(const Text &key, const QString &value)
{
    return m_file.writeString(key.section.toString(), key.key.toString(), value);
}

bool Settings::write(const Number &key, int value)
{
    return m_file.writeInteger(key.section.toString(), key.key.toString(), value);
}

bool Settings::write(const Flag &key, bool value)
{
    return m_file.writeBool(key.section.toString(), key.key.toString(), value);
}

QByteArray Settings::NewFile::text() const
{
    QList<IniFile::Entry> entries = newFileEntries();
    // The lookup name must match NewFile::name(), as in "setnet/net"; a key that was not set keeps
    // the default already in e.value.
    for (IniFile::Entry &e : entries)
        e.value = m_values.value(e.section + u'/' + e.key, e.value);
    return IniFile::newFileText(entries);
}
