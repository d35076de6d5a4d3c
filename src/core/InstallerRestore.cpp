/*
 * Replaces a home's main database with a backup, either an SQLite copy or a pg_dump archive.
 * restore checks the home, the backup and the engine, takes the home's lock and hands over to
 * restoreSqlite or restorePostgres. Both follow one plan: build the new database beside the
 * current one, check it for the program's tables, and only then swap the two by renaming. The old
 * database stays under a dated name, and scope guards remove an unfinished new one when an Error
 * is thrown.
 */
#include "core/Installer.h"

#include "core/Clock.h"
#include "core/Db.h"
#include "core/Dialect.h"
#include "core/Home.h"
#include "core/HomeLock.h"
#include "core/InstallSettings.h"
#include "core/InstallerServer.h"
#include "core/PinyinCollation.h"
#include "core/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace Installer {

namespace {

using Home::kDatabaseFile;
using Home::kInstallFile;
using Home::kSettingsFile;
// Ends the messages of failures that leave the old database in place or have put it back. Do not
// append it to an error thrown after the swap has succeeded.
const QString kUnchanged = QStringLiteral("主数据库没有改动。");

// The tables every version of the program's main database has had: a
// database without them is not one of ours.
const QStringList kCoreTables
    = { QStringLiteral("管理员"),   QStringLiteral("系统信息"), QStringLiteral("参数设置"),
        QStringLiteral("书籍资料"), QStringLiteral("读者资料"), QStringLiteral("书籍借阅清单") };

// The files SQLite keeps beside a database: a log left by a program that
// ended without closing holds committed rows of that file and must go with it.
const QStringList kSqliteCompanions
    = { QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal") };

// Date and time to the second, 15 characters with the hyphen. Two restores within one second would
// get the same name, so the callers check that a name is free before using it.
QString stamp()
{
    return Clock::now().toString(QStringLiteral("yyyyMMdd-hhmmss"));
}

// Needs an open connection. Returns the names in the order of kCoreTables for use in a message; an
// empty list means the database is accepted.
QStringList missingTables(const QSqlDatabase &db)
{
    const QStringList have = db.tables(QSql::Tables);
    QStringList missing;
    for (const QString &t : kCoreTables) {
        if (!have.contains(t))
            missing << t;
    }
    return missing;
}

// A copy owner-only from its first byte, checked to the last one and on the
// disk before it is used.
void copyFile(const QString &from, const QString &to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("不能读取备份文件 %1：%2").arg(from, in.errorString()));
    QFile out(to);
    // NewOnly refuses an existing file, so the caller has to clear away leftovers of that name
    // first.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw Error(QStringLiteral("不能写入 %1：%2").arg(to, out.errorString()));
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    while (!in.atEnd()) {
        // Pieces of 1 MiB (1 << 20 bytes), so a large database is not held in memory as a whole.
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            throw Error(QStringLiteral("不能读取备份文件 %1：%2").arg(from, in.errorString()));
        if (out.write(chunk) != chunk.size())
            throw Error(QStringLiteral("不能写入 %1：%2").arg(to, out.errorString()));
    }
    // flush hands Qt's buffer to the system, and fsync waits until the system has it on the disk.
    // In the other order the last piece could be missed. Without them, a power cut after the
    // rename could leave a damaged main database.
    if (!out.flush() || ::fsync(out.handle()) != 0)
        throw Error(QStringLiteral("不能写入 %1：%2").arg(to, out.errorString()));
}

// Results are ignored on purpose: often some of these files do not exist, and a missing one is no
// error.
void removeSqliteFiles(const QString &file)
{
    QFile::remove(file);
    for (const QString &suffix : kSqliteCompanions)
        QFile::remove(file + suffix);
}

// The copy is a whole SQLite database that holds the program's tables.
void checkSqliteCopy(const QString &copy, const QString &backup)
{
    // Opens the copy, so SQLite does not touch the backup itself; the messages still name the
    // backup, the file the user knows. The connection closes on return, before the caller renames
    // the copy.
    Connection c(QStringLiteral("QSQLITE"));
    QSqlDatabase db = c.db();
    db.setDatabaseName(copy);
    if (!db.open())
        throw Error(
            QStringLiteral("不能打开备份文件 %1：%2\n%3").arg(backup, db.lastError().text(), kUnchanged));
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA integrity_check")))
        throw Error(QStringLiteral("备份文件 %1 不是完整的 SQLite 数据库：%2\n%3")
                        .arg(backup, q.lastError().text().trimmed(), kUnchanged));
    QStringList problems;
    // A whole database yields exactly one row, "ok"; a damaged one yields a row per problem.
    // Comparing the complete list also refuses an empty result.
    while (q.next())
        problems << q.value(0).toString();
    // The message shows the first five problems at most, as a damaged file can produce a long
    // list.
    if (problems != QStringList { QStringLiteral("ok") })
        throw Error(QStringLiteral("备份文件 %1 已损坏：%2\n%3")
                        .arg(backup, problems.mid(0, 5).join(QStringLiteral("；")), kUnchanged));
    // Lets go of the finished statement before the connection is used for the table list.
    q = QSqlQuery();
    // Also catches an empty backup file: SQLite takes zero bytes for a valid database without
    // tables, which passes the integrity check.
    if (const QStringList missing = missingTables(db); !missing.isEmpty())
        throw Error(QStringLiteral("备份文件 %1 不是本程序的数据库（没有数据表 %2）。\n%3")
                        .arg(backup, missing.join(QStringLiteral("、")), kUnchanged));
}

// False with errno's reason in *why.
bool renameFile(const QString &from, const QString &to, QString *why = nullptr)
{
    // On POSIX, rename replaces an existing target without asking; callers that must not overwrite
    // have to check first.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    // errno is read straight after the failed call, before something else can change it.
    if (why)
        *why = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

// Expects the home's lock to be held, so that no program has the database open while its files are
// moved.
QStringList restoreSqlite(const QString &home, const QString &backup)
{
    // The check reads the indexes in pinyin order.
    PinyinCollation::registerWithEverySqliteConnection();
    const QString target = QDir(home).filePath(kDatabaseFile);
    // Canonical paths see through links and "..". If there is no main database, its path is empty
    // and cannot equal that of the backup, which restore has found to exist.
    if (QFileInfo(backup).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        throw Error(QStringLiteral("备份文件 %1 就是主数据库本身。").arg(backup));
    if (!QFileInfo(QFileInfo(target).path()).isDir())
        throw Error(QStringLiteral("主目录中没有文件夹 %1").arg(QFileInfo(target).path()));

    // The copy lies beside the database, so that it is put in place by a
    // rename, and is checked where it will be used.
    const QString copy
        = QDir(QFileInfo(target).path())
              .filePath(QStringLiteral(".excel.cab.restore-%1.tmp").arg(QCoreApplication::applicationPid()));
    // An earlier run with the same process number may have left files here, and copyFile would
    // refuse to write over them.
    removeSqliteFiles(copy);
    // Never dismissed: after a successful swap the copy's name is gone and at most companion files
    // remain for it to remove.
    auto dropCopy = qScopeGuard([&] { removeSqliteFiles(copy); });
    try {
        copyFile(backup, copy);
    } catch (const Error &e) {
        throw Error(e.message() + QLatin1Char('\n') + kUnchanged);
    }
    checkSqliteCopy(copy, backup);

    // The current database and its log aside, together; put back if the
    // copy cannot take its place.
    const QString aside = target + QStringLiteral(".before-restore-") + stamp();
    // Holds the suffixes already renamed, the empty one standing for the database itself. If
    // moving "-wal" fails after the main file, moved contains just the empty suffix and putBack
    // returns that one file.
    QStringList moved;
    auto putBack = [&] {
        for (const QString &suffix : std::as_const(moved))
            renameFile(aside + suffix, target + suffix);
    };
    // The main file goes first, then its companions. A log left behind would lie beside the
    // restored file under the name SQLite expects and could be applied to it.
    for (const QString &suffix : QStringList { QString() } + kSqliteCompanions) {
        if (!QFileInfo::exists(target + suffix))
            continue;
        // This text stands when the name is taken, because then renameFile is not called; a failed
        // rename overwrites it with the system's reason.
        QString why = QStringLiteral("已有同名文件");
        if (QFileInfo::exists(aside + suffix) || !renameFile(target + suffix, aside + suffix, &why)) {
            putBack();
            throw Error(QStringLiteral("不能把 %1 改名为 %2：%3\n%4")
                            .arg(target + suffix, aside + suffix, why, kUnchanged));
        }
        moved << suffix;
    }
    // Both names are in one folder, so the rename takes effect in one step and no half-copied file
    // appears under the database's name.
    if (QString why; !renameFile(copy, target, &why)) {
        putBack();
        throw Error(QStringLiteral("不能把还原的数据库放到 %1：%2\n%3").arg(target, why, kUnchanged));
    }

    QStringList report { QStringLiteral("已用备份 %1 还原主数据库 %2").arg(backup, target) };
    // Nothing was moved when the home had no database, so there is no old one to name.
    if (moved.isEmpty())
        report << QStringLiteral("（主目录原来没有主数据库）");
    else
        report << QStringLiteral("原来的主数据库改名保留为 %1（确认无误后可以删除）").arg(aside);
    return report;
}

// Outcome of one program run; ok stays false until the program has ended normally with exit code
// 0.
struct Run
{
    bool ok = false;
    QString out;
    QString error;
};

// Runs a program to its end and blocks meanwhile. Failures come back in the result instead of
// being thrown, so the callers can add what they were doing.
Run runProgram(const QString &program, const QStringList &args, const QString &password)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // PGPASSWORD is read by PostgreSQL's client library. An inherited value is removed when there
    // is no password, so a foreign one is not sent; as an argument the password would show in the
    // process list.
    if (password.isEmpty())
        env.remove(QStringLiteral("PGPASSWORD"));
    else
        env.insert(QStringLiteral("PGPASSWORD"), password);
    p.setProcessEnvironment(env);
    // With no input to read, the program cannot wait for an answer that nobody gives.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, args);
    Run r;
    if (!p.waitForStarted(10000)) {
        r.error = QStringLiteral("无法启动 %1").arg(program);
        return r;
    }
    // -1 waits without a time limit, since restoring a large backup may take long.
    p.waitForFinished(-1);
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.error = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    // Both are needed: the exit code has no meaning for a program that crashed.
    r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!r.ok && r.error.isEmpty())
        r.error = QStringLiteral("%1 退出码 %2").arg(program).arg(p.exitCode());
    return r;
}

// The password is not among them, as runProgram passes it separately. --no-password makes the
// program fail where it would otherwise prompt.
QStringList serverArgs(const Server &s)
{
    return { QStringLiteral("--host"),       s.address.host,
             QStringLiteral("--port"),       QString::number(s.address.port),
             QStringLiteral("--username"),   s.user,
             QStringLiteral("--no-password") };
}

// dn with a suffix, within the server's 63 bytes for a name.
QString sideName(const QString &database, const QString &suffix)
{
    // Shortens the database name, not the suffix, since the suffix makes the name unique.
    // "_before_restore_" with 14 digits takes 30 bytes, which leaves 33: a 50-letter name loses 17
    // letters. Cutting the QString before measuring removes a Chinese character with all its three
    // bytes.
    QString base = database;
    while (!base.isEmpty() && (base + suffix).toUtf8().size() > 63)
        base.chop(1);
    return base + suffix;
}

// The archive's table of contents reads, and names the program's tables.
void checkArchive(const QString &program, const QString &backup)
{
    // --list only reads the archive and contacts no server, hence the empty password.
    const Run list = runProgram(program, { QStringLiteral("--list"), backup }, {});
    if (!list.ok)
        throw Error(QStringLiteral("备份文件 %1 不是完整的 PostgreSQL 备份：%2\n%3")
                        .arg(backup, list.error, kUnchanged));
    QStringList missing;
    for (const QString &t : kCoreTables) {
        // Looks for entries such as "215; 1259 16390 TABLE public NAME owner". The blank after the
        // name rules out longer names beginning with it. A "TABLE DATA public NAME" entry does not
        // match, as \S+ takes DATA and "public" stands where the name should be.
        const QRegularExpression line(
            QStringLiteral("^\\d+; \\d+ \\d+ TABLE \\S+ %1 ").arg(QRegularExpression::escape(t)),
            QRegularExpression::MultilineOption);
        if (!line.match(list.out).hasMatch())
            missing << t;
    }
    if (!missing.isEmpty())
        throw Error(QStringLiteral("备份文件 %1 不是本程序的数据库（没有数据表 %2）。\n%3")
                        .arg(backup, missing.join(QStringLiteral("、")), kUnchanged));
}

// Works with the server and database named in the home's settings file. The current database is
// not touched until the renames near the end.
QStringList restorePostgres(const Settings &settings, const QString &home, const QString &backup)
{
    const QString sn = settings.read(Settings::server);
    QString why;
    const std::optional<ServerAddress> address = ServerAddress::parse(sn, &why);
    if (!address)
        throw Error(QStringLiteral("设置文件中的服务器地址“%1”不能用：%2").arg(sn, why));
    Server server { *address, settings.read(Settings::serverUser), settings.read(Settings::serverPassword) };
    const QString database = settings.read(Settings::database);
    if (database.isEmpty())
        throw Error(QStringLiteral("设置文件中没有主数据库名（setnet 节的 dn）"));
    InstallSettings install;
    install.loadFrom(QDir(home).filePath(kInstallFile));
    const QString program = install.pgRestoreProgram();

    checkArchive(program, backup);

    // Into a new database first; the current one is renamed only when the
    // new one holds the whole backup.
    const QString when = stamp().remove(QLatin1Char('-'));
    const QString fresh = sideName(database, QStringLiteral("_restore_") + when);
    const QString aside = sideName(database, QStringLiteral("_before_restore_") + when);
    // Connected to neither database involved, because PostgreSQL cannot rename the database a
    // session is using.
    auto admin = openServer(server, QStringLiteral("postgres"));
    // Shortened names may meet an existing database, so both are checked before anything is
    // created.
    for (const QString &name : { fresh, aside }) {
        if (databaseExists(admin->db(), name))
            throw Error(QStringLiteral("数据库服务器上已有数据库 %1。\n%2").arg(name, kUnchanged));
    }
    createDatabase(admin->db(), fresh);
    // Closes admin and then drops the new database through the server data. It captures by
    // reference, so server, fresh and admin must stay declared above it.
    auto dropFresh = qScopeGuard([&] {
        admin.reset();
        dropDatabase(server, fresh);
    });
    // As one transaction that stops at the first error, a failed restore cannot pass for a
    // complete one. --no-owner gives the objects to the connecting user, so the roles of the
    // backup's server need not exist here.
    const Run restored = runProgram(
        program,
        serverArgs(server)
            + QStringList { QStringLiteral("--single-transaction"), QStringLiteral("--exit-on-error"),
                            QStringLiteral("--no-owner"), QStringLiteral("--dbname"), fresh, backup },
        server.password);
    if (!restored.ok)
        throw Error(QStringLiteral("不能还原备份文件 %1：%2\n%3").arg(backup, restored.error, kUnchanged));
    {
        // Asks the restored database itself, after checkArchive has seen only the table of
        // contents. The block ends this session before the renames, which an open connection to
        // the new database would block.
        auto check = openServer(server, fresh);
        if (const QStringList missing = missingTables(check->db()); !missing.isEmpty())
            throw Error(QStringLiteral("还原的数据库缺少数据表 %1。\n%2")
                            .arg(missing.join(QStringLiteral("、")), kUnchanged));
    }

    // Both renames in one unit: the server refuses the first while any
    // session (another workstation's program) is connected to the database.
    const bool had = databaseExists(admin->db(), database);
    QString error;
    // For a database named "library": BEGIN, library becomes library_before_restore_ plus the
    // stamp, the new one becomes library, COMMIT. The chain stops at the first failure, and error
    // then holds its reason.
    const bool swapped = Db::tryExec(admin->db(), QStringLiteral("BEGIN"), {}, &error)
        && (!had
            || Db::tryExec(admin->db(),
                           QStringLiteral("ALTER DATABASE %1 RENAME TO %2")
                               .arg(Dialect::quote(database), Dialect::quote(aside)),
                           {}, &error))
        && Db::tryExec(admin->db(),
                       QStringLiteral("ALTER DATABASE %1 RENAME TO %2")
                           .arg(Dialect::quote(fresh), Dialect::quote(database)),
                       {}, &error)
        && Db::tryExec(admin->db(), QStringLiteral("COMMIT"), {}, &error);
    if (!swapped) {
        // Takes back the first rename if only the second failed, so the old database has its name
        // again. The throw then lets dropFresh remove the new one.
        Db::tryExec(admin->db(), QStringLiteral("ROLLBACK"));
        throw Error(QStringLiteral("不能换上还原的数据库：%1\n请先退出所有工作站上使用数据库 %2 的程序。\n%3")
                        .arg(error, database, kUnchanged));
    }
    // The new database now bears the main name, so there is nothing left for the guard to clean
    // up.
    dropFresh.dismiss();

    QStringList report {
        QStringLiteral("已用备份 %1 还原服务器 %2 上的主数据库 %3").arg(backup, sn, database)
    };
    if (had)
        report << QStringLiteral("原来的主数据库改名保留为 %1（确认无误后可以删除）").arg(aside);
    else
        report << QStringLiteral("（服务器上原来没有主数据库 %1）").arg(database);
    return report;
}

} // namespace

// Settings, backup file and engine are checked before the lock is taken, since these checks change
// nothing.
QStringList restore(const QString &homeArg, const QString &backup)
{
    const QString home = QDir(homeArg).absolutePath();
    Settings settings;
    if (!QFileInfo::exists(QDir(home).filePath(kSettingsFile))
        || !settings.open(QDir(home).filePath(kSettingsFile)))
        throw Error(QStringLiteral("%1 不是安装好的主目录（不能读取设置文件 %2）").arg(home, kSettingsFile));
    if (!QFileInfo(backup).isFile())
        throw Error(QStringLiteral("没有备份文件 %1").arg(backup));
    const int net = settings.read(Settings::net);
    // An unknown value is refused, because the last line would otherwise treat anything but 0 as
    // PostgreSQL.
    if (net != 0 && net != 1)
        throw Error(QStringLiteral("设置文件中的数据库类型 net=%1 不认识").arg(net));

    // Held to the end: no copy of the program starts on the home meanwhile.
    HomeLock lock;
    QString why;
    // The lock covers this home on either engine. With a server, programs of other homes may still
    // use the database; those are noticed when restorePostgres tries to rename it.
    switch (lock.take(home, HomeLock::Mode::Exclusive, &why)) {
    case HomeLock::Outcome::Held:
        break;
    case HomeLock::Outcome::InUse:
        throw Error(QStringLiteral("图书馆管理系统正在使用主目录 %1：请先退出程序，再还原。\n%2")
                        .arg(home, kUnchanged));
    case HomeLock::Outcome::Failed:
        throw Error(QStringLiteral("不能锁定主目录：%1\n%2").arg(why, kUnchanged));
    }
    // Absolute, so the messages show the full path and a file name beginning with "-" is not taken
    // by pg_restore for an option.
    const QString backupFile = QFileInfo(backup).absoluteFilePath();
    return net == 0 ? restoreSqlite(home, backupFile) : restorePostgres(settings, home, backupFile);
}

} // namespace Installer
