/*
 * Carries the installation's own settings between an INI file and one shared object. loadFrom()
 * fills the members from the file and records in m_loaded whether that worked; save() writes a new
 * file key by key through IniFile, which replaces the file at every key. Section and key names are
 * spelled out in both methods, so a renamed key must change in both.
 */
#include "core/InstallSettings.h"

#include "core/Home.h"
#include "core/IniFile.h"

#include <QFile>

InstallSettings &InstallSettings::instance()
{
    static InstallSettings settings;
    return settings;
}

QString InstallSettings::fileName()
{
    return Home::path(Home::kInstallFile);
}

bool InstallSettings::load()
{
    return loadFrom(fileName());
}

bool InstallSettings::loadFrom(const QString &file)
{
    IniFile ini;
    if (!ini.open(file)) {
        // The members keep their earlier values here; only the flag tells that the load failed.
        m_loaded = false;
        return false;
    }
    // A fresh object supplies the built-in values, so a key missing from this file does not keep
    // what an earlier load put there. A key that is present but empty still reads as empty.
    const InstallSettings defaults;
    m_cipherKey = ini.readString(QStringLiteral("cipher"), QStringLiteral("key"));
    m_serverUser
        = ini.readString(QStringLiteral("catalogueServer"), QStringLiteral("user"), defaults.m_serverUser);
    m_serverPassword = ini.readString(QStringLiteral("catalogueServer"), QStringLiteral("password"));
    m_detailCode = ini.readString(QStringLiteral("lists"), QStringLiteral("detailCode"));
    m_webPassword = ini.readString(QStringLiteral("web"), QStringLiteral("initialPassword"));
    m_idCardLibrary = ini.readString(QStringLiteral("devices"), QStringLiteral("idCardLibrary"));
    m_cardLibrary = ini.readString(QStringLiteral("devices"), QStringLiteral("cardLibrary"));
    m_notepad = ini.readString(QStringLiteral("programs"), QStringLiteral("notepad"), defaults.m_notepad);
    m_calculator
        = ini.readString(QStringLiteral("programs"), QStringLiteral("calculator"), defaults.m_calculator);
    m_pgDump = ini.readString(QStringLiteral("programs"), QStringLiteral("pgDump"), defaults.m_pgDump);
    m_pgRestore
        = ini.readString(QStringLiteral("programs"), QStringLiteral("pgRestore"), defaults.m_pgRestore);
    m_supplierSite = ini.readString(QStringLiteral("links"), QStringLiteral("supplierSite"));
    m_webDemo = ini.readString(QStringLiteral("links"), QStringLiteral("webDemo"));
    // The match is exact, case included: any other text, or no key, gives false.
    m_minimumHash = ini.readString(QStringLiteral("security"), QStringLiteral("passwordHash"))
        == QLatin1String("minimum");
    m_loaded = true;
    return true;
}

bool InstallSettings::save(const QString &file) const
{
    QFile::remove(file);
    {
        // Create it owner-only before anything secret is written.
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        // IniFile replaces the file through a temporary one, so the secrets below never go into
        // this first, empty file itself.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    IniFile ini;
    // open() would refuse the empty file as holding no settings. setFileName() just marks the
    // object open, and the first writeString() rereads the file without that check.
    ini.setFileName(file);
    // With &= a failed write does not stop the later ones; one failure is enough to make the
    // result false.
    bool ok = true;
    ok &= ini.writeString(QStringLiteral("cipher"), QStringLiteral("key"), m_cipherKey);
    ok &= ini.writeString(QStringLiteral("catalogueServer"), QStringLiteral("user"), m_serverUser);
    ok &= ini.writeString(QStringLiteral("catalogueServer"), QStringLiteral("password"), m_serverPassword);
    ok &= ini.writeString(QStringLiteral("lists"), QStringLiteral("detailCode"), m_detailCode);
    ok &= ini.writeString(QStringLiteral("web"), QStringLiteral("initialPassword"), m_webPassword);
    ok &= ini.writeString(QStringLiteral("devices"), QStringLiteral("idCardLibrary"), m_idCardLibrary);
    ok &= ini.writeString(QStringLiteral("devices"), QStringLiteral("cardLibrary"), m_cardLibrary);
    ok &= ini.writeString(QStringLiteral("programs"), QStringLiteral("notepad"), m_notepad);
    ok &= ini.writeString(QStringLiteral("programs"), QStringLiteral("calculator"), m_calculator);
    ok &= ini.writeString(QStringLiteral("programs"), QStringLiteral("pgDump"), m_pgDump);
    ok &= ini.writeString(QStringLiteral("programs"), QStringLiteral("pgRestore"), m_pgRestore);
    ok &= ini.writeString(QStringLiteral("security"), QStringLiteral("passwordHash"),
                          m_minimumHash ? QStringLiteral("minimum") : QStringLiteral("interactive"));
    // Set again because the file now in place is the last replacement, not the one created above.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return ok;
}

// Assigning a new object puts the loaded flag back along with the values.
void InstallSettings::clear()
{
    *this = InstallSettings();
}
