/*
 * Checks the way out of the program: what the exit dialog's buttons do, what a backup leaves on
 * disk, and how a backup that fails is reported. Closing the main window opens a modal dialog that
 * holds up the caller, so answerExit() has to queue the click before main->close() is called; the
 * result of close() then tells whether the program may end. Backups are also started from the menu
 * command and, for the dump arguments, by a direct call with a script in place of the real
 * program. The clock is fixed before a test runs because the file name is made from the day.
 */
#include <QPushButton>
#include <QtTest>

#include "FullDisk.h"
#include "MessagesRecorder.h"
#include "ShellHome.h"
#include "core/Clock.h"
#include "core/Db.h"
#include "core/Tdm.h"
#include "core/WindowRegistry.h"
#include "shell/DatabaseBackup.h"
#include "shell/exitDlg.h"
#include "shell/loginDlg.h"
#include "shell/mainDlg.h"

namespace {
// Acts on the exit dialog once main->close() has shown it.
void answerExit(const QString &button)
{
    // The zero timer fires when an event loop next runs, and that is the dialog's own loop inside
    // close(). A click made after close() would come too late, since close() does not return while
    // the dialog is open.
    QTimer::singleShot(0, [button] {
        auto *dialog = qobject_cast<TfrmExit *>(QApplication::activeModalWidget());
        // A failed check leaves this lambda alone; the test function around it goes on with the
        // failure recorded.
        QVERIFY(dialog);
        // Escape and CloseBox are words of this helper; other texts are taken as the object name
        // of a button.
        if (button == u"Escape"_qs)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else if (button == u"CloseBox"_qs)
            dialog->close();
        else
            dialog->findChild<QPushButton *>(button)->click();
    });
}

QStringList backupFiles(ShellHome &h)
{
    // Hidden files are listed too, so a temporary file left under a dot name would show. A missing
    // folder gives an empty list.
    return QDir(h.path(u"backup"_qs)).entryList(QDir::Files | QDir::Hidden);
}

void addBook(ShellHome &h, const QString &no)
{
    Db::exec(h.db(), u"INSERT INTO \"书籍资料\" (\"书籍编号\", \"书籍名称\") VALUES (?, ?)"_qs,
             { no, u"书"_qs });
}

// The path is fixed within dir, so a second call replaces the first script. The owner's execute
// bit is needed for the file to be started as a program.
QString writeScript(const QString &dir, const QString &body)
{
    const QString path = dir + u"/fake_pg_dump"_qs;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\n" + body.toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}
} // namespace

class TestExit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }
    // The names compared below, such as 2024-05-20.bak, follow from this day.
    void init() { Clock::setNow(QDateTime(QDate(2024, 5, 20), QTime(17, 30))); }
    void cleanup() { Clock::reset(); }

    // choice is the text the dialog leaves in ExitChoice, closes the result of main->close().
    // Escape counts as a cancel, but the close box counts as a direct exit. A user switch does not
    // close the program, yet it brings up the log-in form.
    void cancelAndSwitchKeepTheProgramRunning_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("loginShown");
        QTest::newRow("Escape") << u"Escape"_qs << u"取消退出"_qs << false << false;
        QTest::newRow("取消退出") << u"BitBtn4"_qs << u"取消退出"_qs << false << false;
        QTest::newRow("切换用户") << u"BitBtn3"_qs << u"切换用户"_qs << false << true;
        QTest::newRow("close box exits") << u"CloseBox"_qs << u"直接退出"_qs << true << false;
        QTest::newRow("直接退出") << u"BitBtn1"_qs << u"直接退出"_qs << true << false;
    }
    void cancelAndSwitchKeepTheProgramRunning()
    {
        QFETCH_GLOBAL(int, engine);
        if (engine != int(TestDb::Engine::SQLite))
            QSKIP("the dialog does not depend on the engine");
        QFETCH(QString, answer);
        QFETCH(QString, choice);
        QFETCH(bool, closes);
        QFETCH(bool, loginShown);
        ShellHome h(TestDb::Engine::SQLite);
        MessagesRecorder::Scope rec;
        Tfrmmain *main = frmmain();
        main->show();
        answerExit(answer);
        QCOMPARE(main->close(), closes);
        QCOMPARE(WindowRegistry::instance().get<TfrmExit>(u"frmExit"_qs)->ExitChoice, choice);
        // The main window stays visible after a cancel alone: an exit has closes true, and a user
        // switch has loginShown true although close() returned false.
        QCOMPARE(main->isVisible(), !closes && !loginShown);
        QCOMPARE(frmlogin()->isVisible(), loginShown);
        // None of these choices makes a backup.
        QVERIFY(backupFiles(h).isEmpty());
    }

    void backupTwiceOnOneDayLeavesOneFileWithTheLatestData()
    {
        ShellHome h(TestDb::currentEngine());
        MessagesRecorder::Scope rec;
        Tfrmmain *main = frmmain();
        addBook(h, u"B-first"_qs);
        main->show();
        answerExit(u"BitBtn2"_qs);
        QVERIFY(main->close());
        // Added between the two backups, so the book count of 2 below can only come from the later
        // one.
        addBook(h, u"B-second"_qs);
        main->show();
        answerExit(u"BitBtn2"_qs);
        QVERIFY(main->close());
        // A backup made on exit says nothing when it succeeds, unlike the one from the menu.
        QCOMPARE(rec->texts(), QStringList());

        const bool sqlite = h.engine() == TestDb::Engine::SQLite;
        const QString name = sqlite ? u"2024-05-20.mdb"_qs : u"2024-05-20.bak"_qs;
        QCOMPARE(backupFiles(h), QStringList { name });
        const QString file = h.path(u"backup/"_qs + name);
        if (sqlite) {
            // The copy gets a connection name of its own, so the home's connection stays
            // untouched.
            QSqlDatabase copy = QSqlDatabase::addDatabase(u"QSQLITE"_qs, u"backup_copy"_qs);
            copy.setDatabaseName(file);
            QVERIFY(copy.open());
            QCOMPARE(Db::scalar(copy, u"SELECT count(*) FROM \"书籍资料\""_qs).toInt(), 2);
            copy.close();
            // Qt wants no handle left on a connection when it is removed, so copy is replaced by
            // an empty one first.
            copy = QSqlDatabase();
            QSqlDatabase::removeDatabase(u"backup_copy"_qs);
        } else {
            QProcess restore;
            // Given no target database, pg_restore turns the archive into SQL text, and "-f -"
            // sends that to standard output, where the two book numbers can be searched for.
            restore.start(u"pg_restore"_qs, { u"--data-only"_qs, u"-f"_qs, u"-"_qs, file });
            QVERIFY(restore.waitForFinished(60000));
            const QString text = QString::fromUtf8(restore.readAllStandardOutput());
            QVERIFY(text.contains(u"B-first"_qs));
            QVERIFY(text.contains(u"B-second"_qs));
        }
    }

    void unwritableBackupFolderIsReportedAndTheProgramStays()
    {
        ShellHome h(TestDb::currentEngine());
        // A file where the folder should be: no backup can be written (even as root).
        QFile blocker(h.path(u"backup"_qs));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        MessagesRecorder::Scope rec;
        Tfrmmain *main = frmmain();
        main->show();
        answerExit(u"BitBtn2"_qs);
        // A false result keeps the program running, so the user can still choose another way out.
        QVERIFY(!main->close());
        QVERIFY(main->isVisible());
        QCOMPARE(rec->texts().size(), 1);
        QVERIFY(rec->texts().first().startsWith(u"数据库备份失败！"_qs));
        QCOMPARE(rec->entries.first().icon, Messages::Icon::Error);
    }

    // A full disk: the day's earlier backup stays whole and the failure is said.
    void backupOnAFullDiskKeepsTheOldBackup()
    {
        ShellHome h(TestDb::currentEngine());
        const bool sqlite = h.engine() == TestDb::Engine::SQLite;
        const QString name = sqlite ? u"2024-05-20.mdb"_qs : u"2024-05-20.bak"_qs;
        QDir().mkpath(h.path(u"backup"_qs));
        QFile old(h.path(u"backup/"_qs + name));
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Any recognisable content will do: the file is compared byte for byte afterwards and is
        // not opened as a database.
        old.write("old");
        old.close();
        MessagesRecorder::Scope rec;
        {
            FullDisk disk(1024);
            // run() gives true although the backup fails, so the outcome has to be read from the
            // message.
            QVERIFY(WindowRegistry::instance().run(u"N92"_qs));
        }
        QCOMPARE(rec->texts().size(), 1);
        QVERIFY2(rec->texts().first().startsWith(u"数据库备份失败！"_qs), qPrintable(rec->texts().first()));
        // One name in the list also means that no partial copy was left beside the old backup.
        QCOMPARE(backupFiles(h), QStringList { name });
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
    }

    void menuBackupReportsWhereItWrote()
    {
        ShellHome h(TestDb::currentEngine());
        MessagesRecorder::Scope rec;
        QVERIFY(WindowRegistry::instance().run(u"N92"_qs));
        QCOMPARE(rec->entries.size(), 1);
        QCOMPARE(rec->entries.first().icon, Messages::Icon::Information);
        // The text ends at the dot because the extension depends on the engine: mdb on SQLite, bak
        // on PostgreSQL.
        QVERIFY(rec->texts().first().contains(u"backup/2024-05-20."_qs));
        QCOMPARE(backupFiles(h).size(), 1);
    }

    void pgDumpGetsArgumentsAndThePasswordOnlyInItsEnvironment()
    {
        QFETCH_GLOBAL(int, engine);
        if (engine != int(TestDb::Engine::SQLite))
            QSKIP("uses a stand-in program, once");
        QTemporaryDir dir;
        // This path replaces both %1 in the script, which appends one "arg:" line per argument and
        // then one "env:" line.
        const QString log = dir.filePath(u"log"_qs);
        // Writes what it got, then the archive named after --file.
        const QString program = writeScript(dir.path(), uR"(out=""
for a in "$@"; do echo "arg:$a" >> "%1"; done
echo "env:$PGPASSWORD" >> "%1"
while [ $# -gt 0 ]; do [ "$1" = "--file" ] && out="$2"; shift; done
echo archive > "$out"
)"_qs.arg(log));
        DatabaseBackup::PgTarget source;
        source.program = program;
        // Spaces and shell signs on purpose: had a shell read the command line, or had it been
        // split at spaces, the log would not hold this text as one argument.
        source.host = u"db.example; rm -rf /"_qs;
        source.port = 5433;
        source.user = u"sa"_qs;
        source.password = u"p@ss word"_qs;
        source.database = u"图书馆"_qs;
        // The backup folder does not exist yet. The script cannot create it, so backupPostgres()
        // has to do so before it starts the program.
        const QString target = dir.filePath(u"backup/2024-05-20.bak"_qs);
        const DatabaseBackup::Result r = DatabaseBackup::backupPostgres(source, target);
        QVERIFY2(r.ok, qPrintable(r.error));
        QFile f(log);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        QVERIFY(lines.contains(u"arg:db.example; rm -rf /"_qs));
        QVERIFY(lines.contains(u"arg:5433"_qs));
        QVERIFY(lines.contains(u"arg:图书馆"_qs));
        QVERIFY(lines.contains(u"arg:--no-password"_qs));
        // filter() matches parts of lines, so this proves that the password occurs once in the
        // whole log, in the environment line and in no argument.
        QCOMPARE(lines.filter(u"p@ss word"_qs), QStringList { u"env:p@ss word"_qs });
        QCOMPARE(QDir(dir.filePath(u"backup"_qs)).entryList(QDir::Files | QDir::Hidden),
                 QStringList { u"2024-05-20.bak"_qs });

        // A failing dump reports its error and leaves the old archive whole.
        source.program
            = writeScript(dir.path(), u"echo 'pg_dump: error: connection refused' >&2\nexit 1\n"_qs);
        // The script writes its text to standard error and ends with code 1; both have to turn
        // into a failed result that carries the text.
        const DatabaseBackup::Result failed = DatabaseBackup::backupPostgres(source, target);
        QVERIFY(!failed.ok);
        QVERIFY(failed.error.contains(u"connection refused"_qs));
        QFile old(target);
        QVERIFY(old.open(QIODevice::ReadOnly));
        // The newline comes from the first script's echo. The second run had the same target and
        // left it alone.
        QCOMPARE(old.readAll(), QByteArray("archive\n"));
        QCOMPARE(QDir(dir.filePath(u"backup"_qs)).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
};

QTEST_MAIN(TestExit)
#include "tst_exit.moc"
