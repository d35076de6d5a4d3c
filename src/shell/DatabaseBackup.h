#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

class Tdm;

// The day's backup of the main database under "backup/": an online copy of
// the SQLite file (yyyy-mm-dd.mdb) or a pg_dump archive of the configured
// PostgreSQL database (yyyy-mm-dd.bak). Each is written under a temporary
// name and then put in place, so a failed backup leaves the old file whole
// and a second backup on one day replaces the first. The installation
// tool's restore (core/Installer.h) puts either kind back.
namespace DatabaseBackup {

struct Result
{
    bool ok = false;
    QString file; // the backup file
    QString error; // why it failed
};

struct PgTarget
{
    QString program = QStringLiteral("pg_dump");
    QString host; // host name or socket folder
    int port = -1;
    QString user;
    QString password; // handed to the child only, in its environment
    QString database;
};

QString fileName(const QDate &day, bool sqlite);
Result backupSqlite(const QSqlDatabase &db, const QString &target);
Result backupPostgres(const PgTarget &source, const QString &target);
// Backs up dm's main database into the home folder's "backup/".
Result run(const Tdm &dm, const QDate &day);

} // namespace DatabaseBackup
