#pragma once

#include <QString>

// Secrets and machine-specific choices of one installation, kept apart from
// the settings file in "set_ini/install.ini", readable only by its owner.
// Written by the installation tool; the program only reads it.
class InstallSettings
{
public:
    static InstallSettings &instance();
    static QString fileName(); // below the home folder

    // Reads the file of the home folder; false when it is missing.
    bool load();
    bool loadFrom(const QString &fileName);
    bool isLoaded() const { return m_loaded; }

    QString cipherKey() const { return m_cipherKey; }
    QString catalogueServerUser() const { return m_serverUser; }
    QString catalogueServerPassword() const { return m_serverPassword; }
    QString detailModeCode() const { return m_detailCode; }
    QString initialWebPassword() const { return m_webPassword; }
    QString idCardLibrary() const { return m_idCardLibrary; }
    QString cardLibrary() const { return m_cardLibrary; }
    QString notepadProgram() const { return m_notepad; }
    QString calculatorProgram() const { return m_calculator; }
    QString pgDumpProgram() const { return m_pgDump; }
    // The installation tool's restore of a server backup.
    QString pgRestoreProgram() const { return m_pgRestore; }
    // The addresses the help menu opens: the supplier's site and the web
    // catalogue's demonstration; empty when the installation names none.
    QString supplierSite() const { return m_supplierSite; }
    QString webDemo() const { return m_webDemo; }
    // "interactive" (the product) or "minimum" (tests): Argon2id limits.
    bool minimumHashLimits() const { return m_minimumHash; }

    void setCipherKey(const QString &v) { m_cipherKey = v; }
    void setCatalogueServer(const QString &user, const QString &password)
    {
        m_serverUser = user;
        m_serverPassword = password;
    }
    void setDetailModeCode(const QString &v) { m_detailCode = v; }
    void setInitialWebPassword(const QString &v) { m_webPassword = v; }
    void setIdCardLibrary(const QString &v) { m_idCardLibrary = v; }
    void setCardLibrary(const QString &v) { m_cardLibrary = v; }
    void setMinimumHashLimits(bool v) { m_minimumHash = v; }

    // Writes the file with owner-only permissions.
    bool save(const QString &fileName) const;
    void clear();

private:
    bool m_loaded = false;
    QString m_cipherKey;
    QString m_serverUser = QStringLiteral("sa");
    QString m_serverPassword;
    QString m_detailCode;
    QString m_webPassword;
    QString m_idCardLibrary;
    QString m_cardLibrary;
    QString m_notepad = QStringLiteral("mousepad");
    QString m_calculator = QStringLiteral("galculator");
    QString m_pgDump = QStringLiteral("pg_dump");
    QString m_pgRestore = QStringLiteral("pg_restore");
    QString m_supplierSite;
    QString m_webDemo;
    bool m_minimumHash = false;
};
