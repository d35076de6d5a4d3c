#pragma once

#include "core/InstallerError.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the installation tool does: a new home folder with its settings file,
// installation settings, main database and first operator; on a PostgreSQL
// server also the catalogue server's and the second catalogue's databases.
// And the restore of a backup into a home.
namespace Installer {

struct Options {
    QString home;
    QString operatorName;
    QString operatorPassword;

    // The main database on a PostgreSQL server; no server: the SQLite file.
    QString server; // "HOST[,PORT]", kept as setnet.sn
    QString serverUser;
    QString serverPassword;
    QString database;
    bool createCatalogues = true; // "allmarc" and "masternew" on the same server

    // Section a of the settings file, enciphered under the new key.
    QString z3950Host = QStringLiteral("127.0.0.1");
    QString z3950Port = QStringLiteral("210");
    QString z3950Database = QStringLiteral("Default");
    QString z3950User;
    QString z3950Password;
    QString catalogueServer; // empty: the main server, else 127.0.0.1
    // Empty: "sa" and no password, or the main server's with --server.
    std::optional<QString> catalogueUser;
    std::optional<QString> cataloguePassword;

    // What the new home starts with (report templates, skins); empty: the
    // installed tree's, or the checkout's (platform/InstallTree.h).
    QString templateDir;

    QString detailCode;  // empty: five random digits
    QString webPassword; // empty: five random characters
    bool minimumHashLimits = false; // tests only
};

// The reason the options cannot be used, or nothing. Touches nothing.
std::optional<QString> validate(const Options &options);

// Makes the installation. Refuses an existing home's settings or database
// and an existing main database; on any failure removes what it made and
// throws Error. Returns lines describing what was made (no secrets).
QStringList init(const Options &options);

// Puts a backup that the exit dialog's "备份退出" wrote (an SQLite copy or a
// pg_dump archive) back as the main database of the home, on the engine and
// server its settings file names. Refused while the program runs on the
// home, and for a backup that is not whole or not the program's, before
// anything is replaced; the database it replaces is kept under another name
// and put back when a later step fails. Throws Error; returns lines
// describing what was done.
QStringList restore(const QString &home, const QString &backup);

// The enciphered form of value under the key of the home's installation.
QString encipher(const QString &home, const QString &value);

// Random text from libsodium.
QString randomText(int length, const QString &alphabet);

} // namespace Installer
