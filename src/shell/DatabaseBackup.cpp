/*
 * Writes a dated backup of the main database, either with SQLite's VACUUM INTO or by running
 * pg_dump as a child process. The function run chooses between them by dm.IsAccess. Both ways make
 * the folder, write to a temporary name beside the target and rename it over the target as the
 * last step. A failure leaves Result::ok false and puts its reason in Result::error.
 */
#include "shell/DatabaseBackup.h"

#include "core/Db.h"
#include "core/Home.h"
#include "core/InstallSettings.h"
#include "core/Tdm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <filesystem>
#include <system_error>

namespace DatabaseBackup {

namespace {

// The temporary file sits in the target's own folder, since a rename can only replace a file in
// one step within one file system. The process id keeps two running programs apart: x.bak in
// process 412 becomes .x.bak.412.tmp.
QString temporaryName(const QString &target)
{
    const QFileInfo info(target);
    return info.dir().filePath(
        QStringLiteral(".%1.%2.tmp").arg(info.fileName()).arg(QCoreApplication::applicationPid()));
}

bool prepareFolder(const QString &target, QString *error)
{
    const QString dir = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(dir)) {
        *error = QStringLiteral("无法创建备份文件夹：%1").arg(dir);
        return false;
    }
    return true;
}

// rename(2) replaces the old file in one step.
bool putInPlace(const QString &temp, const QString &target, QString *error)
{
    std::error_code ec;
    // With an error_code the failure comes back as a value instead of an exception.
    std::filesystem::rename(QFile::encodeName(temp).toStdString(), QFile::encodeName(target).toStdString(),
                            ec);
    if (ec) {
        *error = QString::fromLocal8Bit(ec.message().c_str());
        QFile::remove(temp);
        return false;
    }
    return true;
}

} // namespace

QString fileName(const QDate &day, bool sqlite)
{
    return Home::path(QStringLiteral("backup/%1.%2")
                          .arg(day.toString(QStringLiteral("yyyy-MM-dd")),
                               sqlite ? QStringLiteral("mdb") : QStringLiteral("bak")));
}

Result backupSqlite(const QSqlDatabase &db, const QString &target)
{
    Result r;
    r.file = target;
    if (!prepareFolder(target, &r.error))
        return r;
    const QString temp = temporaryName(target);
    // VACUUM INTO fails when its target exists with content, so a leftover of the same name has to
    // go first.
    QFile::remove(temp);
    // VACUUM INTO copies a consistent snapshot while the file stays in use.
    if (!Db::tryExec(db, QStringLiteral("VACUUM INTO ?"), { temp }, &r.error)) {
        QFile::remove(temp);
        return r;
    }
    r.ok = putInPlace(temp, target, &r.error);
    return r;
}

Result backupPostgres(const PgTarget &source, const QString &target)
{
    Result r;
    r.file = target;
    if (!prepareFolder(target, &r.error))
        return r;
    const QString temp = temporaryName(target);
    QFile::remove(temp);
    QStringList args = { QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
                         QStringLiteral("--file"), temp };
    // An empty host or user and a port of 0 or less are left out, and pg_dump then falls back on
    // its own defaults.
    if (!source.host.isEmpty())
        args << QStringLiteral("--host") << source.host;
    if (source.port > 0)
        args << QStringLiteral("--port") << QString::number(source.port);
    if (!source.user.isEmpty())
        args << QStringLiteral("--username") << source.user;
    args << QStringLiteral("--dbname") << source.database;

    QProcess dump;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Command line arguments can show up in process lists, the environment is less exposed.
    // Without a password an inherited PGPASSWORD is removed, so that the child does not log in
    // with one that was not configured.
    if (!source.password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), source.password);
    else
        env.remove(QStringLiteral("PGPASSWORD"));
    dump.setProcessEnvironment(env);
    dump.setProcessChannelMode(QProcess::SeparateChannels);
    dump.setStandardInputFile(QProcess::nullDevice());
    dump.start(source.program, args);
    // The ten seconds cover only the launch; the dump itself may take as long as it needs.
    if (!dump.waitForStarted(10000)) {
        r.error = QStringLiteral("无法启动备份程序：%1").arg(source.program);
        return r;
    }
    // --no-password and a closed input: pg_dump cannot wait for the operator.
    dump.waitForFinished(-1);
    // The exit code means nothing after a crash, so the exit status is tested as well.
    if (dump.exitStatus() != QProcess::NormalExit || dump.exitCode() != 0) {
        r.error = QString::fromLocal8Bit(dump.readAllStandardError()).trimmed();
        if (r.error.isEmpty())
            r.error = QStringLiteral("%1 退出码 %2").arg(source.program).arg(dump.exitCode());
        QFile::remove(temp);
        return r;
    }
    r.ok = putInPlace(temp, target, &r.error);
    return r;
}

Result run(const Tdm &dm, const QDate &day)
{
    if (!dm.mainConnected()) {
        Result r;
        r.error = QStringLiteral("数据库没有连接。");
        return r;
    }
    if (dm.IsAccess)
        return backupSqlite(dm.ADOConnection1(), fileName(day, true));
    // pg_dump opens its own connection, so it needs the address and log-in data rather than the
    // open ADOConnection1.
    PgTarget source;
    source.program = InstallSettings::instance().pgDumpProgram();
    splitServerAddress(dm.sn, &source.host, &source.port);
    source.user = dm.sa;
    source.password = dm.pw;
    source.database = dm.dn;
    return backupPostgres(source, fileName(day, false));
}

} // namespace DatabaseBackup
