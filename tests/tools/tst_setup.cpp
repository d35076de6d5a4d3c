/*
 * Runs the setup tool as a separate process and checks what its init, encipher and help commands
 * print, return and leave on disk or on a PostgreSQL server. initTestCase() writes the password
 * files that the later tests pass on, and tests that need a home make their own in a temporary
 * folder. Results are read back with the program's own classes; the cipher key from install.ini
 * has to be loaded before the enciphered values of section a can be compared. The tests expect
 * exit code 0 for success, 1 for a run that was refused or failed, and 2 for bad arguments.
 */
#include "support/ProcessRun.h"
#include "support/TestDb.h"

#include "core/Db.h"
#include "core/Dialect.h"
#include "core/IniFile.h"
#include "core/InstallSettings.h"
#include "core/Password.h"
#include "core/Schema.h"
#include "core/SettingsCipher.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

namespace {

// The input goes to the tool's standard input and is empty unless a test gives some. The limit is
// 120000 ms, two minutes.
ProcessRun runTool(const QStringList &args, const QByteArray &input = {})
{
    return runProgram(QStringLiteral(TSG_BINARY_DIR "/tools/setup/tushuguan-setup"), args,
                      QProcessEnvironment::systemEnvironment(), input, 120000);
}

// Returns the path so that a call can stand where a file argument is wanted. It aborts the whole
// run on failure, because a helper that returns a value cannot use QVERIFY.
QString writeText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write(text);
    return path;
}

// An unreadable file gives an empty array, while any readable one, even an empty file, gives 32
// bytes. A file that vanished therefore never compares equal to its earlier hash.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// True for modes such as 0600 or 0700; 0640 fails on the group's read bit. Existence is checked
// first because a missing file has no permission bits and would otherwise pass.
bool ownerOnly(const QString &path)
{
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    return QFileInfo::exists(path) && (QFileInfo(path).permissions() & others) == 0;
}

// The program's trim: every character up to the blank goes at both ends,
// which takes the zero fill with it (QString::trimmed keeps NUL).
QString trimControl(const QString &s)
{
    // "abc" followed by two NULs gives b = 0 and e = 3. Text made of blanks alone moves b up to e,
    // so the second loop does nothing and the result is empty.
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}

// Reads a value of section a and deciphers it. A failure comes back as text, so the QCOMPARE that
// uses it shows the reason beside the expected value.
QString decipher(const IniFile &ini, const QString &key, const QString &cipherKey)
{
    const SettingsCipher::Result r = SettingsCipher::DecryptSettingValue(ini.readString(QStringLiteral("a"), key), cipherKey);
    return r.ok ? trimControl(r.value) : QStringLiteral("<error: %1>").arg(r.error);
}

// SQLite keeps sqlite_sequence for its own use once a table has an AUTOINCREMENT key, and the
// schema does not list it. On PostgreSQL there is nothing to remove. Sorting makes the list
// comparable with sorted().
QStringList sortedTables(const QSqlDatabase &db)
{
    QStringList t = db.tables(QSql::Tables);
    t.removeAll(QStringLiteral("sqlite_sequence"));
    t.sort();
    return t;
}

// Takes its list by value, so a temporary such as the result of Schema::tableNames() can be sorted
// directly.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Settings-file keys and what a new home holds in them; "<detail>" is the
// detail-mode code of the installation settings.
using Settings = QList<std::tuple<QString, QString, QString>>;

Settings defaultSettings()
{
    // Describes a home on SQLite, where setnet.net is 0 and the other setnet keys are empty.
    // postgresInstall() expects 1 there and the server's details in the rest.
    return {{"setnet", "net", "0"},        {"setnet", "sn", ""},          {"setnet", "sa", ""},
            {"setnet", "pw", ""},          {"setnet", "dn", ""},          {"SetUserInfo", "tc", "1"},
            {"pw", "pass", "<detail>"},    {"picturepath", "pathstr", ""}, {"skin", "s", "无"},
            {"SetCard", "ComPost", "0"},   {"OpenCard", "IsOpenCard", "0"}};
}

} // namespace

class TestSetup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void initMakesHome_data();
    void initMakesHome();
    void passwordFromStandardInput();
    void neverOverwrites_data();
    void neverOverwrites();
    void failureLeavesNothing();
    void badArguments_data();
    void badArguments();
    void encipherRoundTrips();
    void helpPrintsUsage();
    void postgresInstall();

private:
    // Shared by all tests for the password files; it outlives each of them, so the paths stored in
    // data rows stay valid.
    QTemporaryDir m_dir;
    // The path of the operator's password file, not the password.
    QString m_password;
};

void TestSetup::initTestCase()
{
    // If the tool was not built, failing here makes Qt Test skip the remaining tests.
    QVERIFY(QFileInfo::exists(QStringLiteral(TSG_BINARY_DIR "/tools/setup/tushuguan-setup")));
    // A non-ASCII password with blanks inside must survive the file.
    m_password = writeText(m_dir.filePath(QStringLiteral("pw")), "借 书 2024\r\nsecond line\n");
    // The password files end in different ways: CR LF and a second line above, LF here, and
    // nothing at all in catpw. The tests expect the first line without its ending each time, so
    // "z-secret", "cat-secret" and "借 书 2024".
    writeText(m_dir.filePath(QStringLiteral("z3950pw")), "z-secret\n");
    writeText(m_dir.filePath(QStringLiteral("catpw")), "cat-secret");
    writeText(m_dir.filePath(QStringLiteral("webpw")), "web12\n");
}

void TestSetup::initMakesHome_data()
{
    QTest::addColumn<QStringList>("extraArgs");
    // Deciphered section a: a2 d1 s1 y1 y2 a1.
    QTest::addColumn<QStringList>("sectionA");
    // Installation settings: catalogue user, its password, detail code, web password (empty: generated).
    QTest::addColumn<QStringList>("install");

    // With no options the catalogue user is "sa" and its password is empty. The last two empty
    // strings stand for values the tool generates, which are checked by their form.
    QTest::newRow("defaults") << QStringList{}
                              << QStringList{"127.0.0.1", "210", "Default", "", "", "127.0.0.1"}
                              << QStringList{"sa", "", "", ""};
    // The expected lists follow the order of the keys, not that of the options: --z3950-host
    // arrives in a2, the port in d1, and --catalogue-server last, in a1. The leading zero of 04711
    // must survive, so the code has to be handled as text.
    QTest::newRow("every option")
        << QStringList{"--z3950-host",    "z3950.example.org", "--z3950-port",   "2100",
                       "--z3950-database", "中文图书库",          "--z3950-user",   "reader",
                       "--z3950-password-file", m_dir.filePath("z3950pw"), "--catalogue-server", "10.1.2.3,1433",
                       "--catalogue-user", "cat",               "--catalogue-password-file", m_dir.filePath("catpw"),
                       "--detail-code",   "04711",              "--web-password-file", m_dir.filePath("webpw")}
        << QStringList{"z3950.example.org", "2100", "中文图书库", "reader", "z-secret", "10.1.2.3,1433"}
        << QStringList{"cat", "cat-secret", "04711", "web12"};
}

void TestSetup::initMakesHome()
{
    QFETCH(QStringList, extraArgs);
    QFETCH(QStringList, sectionA);
    QFETCH(QStringList, install);
    QTemporaryDir tmp;
    // This folder does not exist yet, so init has to make the home as well as its contents.
    const QString home = tmp.filePath(QStringLiteral("图书馆"));

    const ProcessRun r = runTool(QStringList{"init", home, "--operator", "馆长", "--password-file", m_password,
                                      "--hash-limits", "minimum"}
                          + extraArgs);
    QVERIFY2(r.code == 0, qPrintable(r.err));

    for (const char *folder : {"set_ini", "database", "excel", "report", "skin", "photo", "bookpic", "bookpic/x", "backup"})
        QVERIFY2(QFileInfo(QDir(home).filePath(QString::fromLatin1(folder))).isDir(), folder);
    // The Hidden filter is needed, since names that begin with a dot are otherwise left out and
    // the check would never see a .keep file.
    QDirIterator all(home, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (all.hasNext())
        QVERIFY2(all.nextFileInfo().fileName() != QLatin1String(".keep"), "a .keep marker was copied");
    const QString settingsFile = QDir(home).filePath(QStringLiteral("set_ini/init_ini.ini"));
    const QString installFile = QDir(home).filePath(QStringLiteral("set_ini/install.ini"));
    const QString dbFile = QDir(home).filePath(QStringLiteral("excel/excel.cab"));
    // The home folder is checked along with the files, so other users can neither list it nor
    // reach what is inside.
    for (const QString &path : {home, settingsFile, installFile, dbFile})
        QVERIFY2(ownerOnly(path), qPrintable(path));

    InstallSettings settings;
    // Loaded before the other checks because generated values differ from run to run: install.ini
    // is the reference for the cipher key, the detail code and the web password below.
    QVERIFY(settings.loadFrom(installFile));
    // Exactly 35 lower-case letters or digits. The key is random, so its form is all that can be
    // checked here; deciphering section a below shows that it fits.
    QVERIFY(QRegularExpression(QStringLiteral("^[a-z0-9]{35}$")).match(settings.cipherKey()).hasMatch());
    QCOMPARE(settings.catalogueServerUser(), install.at(0));
    QCOMPARE(settings.catalogueServerPassword(), install.at(1));
    // A generated code must be five digits; one given by option must come back unchanged.
    if (install.at(2).isEmpty())
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9]{5}$")).match(settings.detailModeCode()).hasMatch());
    else
        QCOMPARE(settings.detailModeCode(), install.at(2));
    if (install.at(3).isEmpty())
        QCOMPARE(settings.initialWebPassword().size(), 5);
    else
        QCOMPARE(settings.initialWebPassword(), install.at(3));
    QVERIFY(settings.minimumHashLimits());

    // The settings file: GBK with CR LF, every key with its default.
    QFile raw(settingsFile);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    // Each CR LF contains one LF, so the counts are equal only if no line ends in a bare LF.
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
    // Finds the two GBK bytes between the equals sign and the line end; a file in UTF-8 would have
    // three bytes for this character.
    QVERIFY(bytes.contains("s=\xce\xde\r\n")); // 无 in GBK
    IniFile ini;
    QVERIFY(ini.open(settingsFile));
    for (const auto &[section, key, value] : defaultSettings()) {
        // Several defaults are empty, so the key's presence is checked apart from its value; an
        // empty string alone would not show that the key was written.
        QVERIFY2(ini.hasKey(section, key), qPrintable(section + QLatin1Char('.') + key));
        // The pw.pass entry must repeat the detail code of install.ini, whether it was generated
        // or given.
        QCOMPARE(ini.readString(section, key), value == QLatin1String("<detail>") ? settings.detailModeCode() : value);
    }
    const QStringList keysA = {"a2", "d1", "s1", "y1", "y2", "a1"};
    for (int i = 0; i < keysA.size(); ++i) {
        QVERIFY(ini.hasKey(QStringLiteral("a"), keysA.at(i)));
        // Deciphering with the key from install.ini shows that both files were written with the
        // same key. The index pairs keysA with the expected list, so their orders must match.
        QCOMPARE(decipher(ini, keysA.at(i), settings.cipherKey()), sectionA.at(i));
    }

    // The database: the schema, the first operator with every right, the web user.
    {
        // The block ends db and op before removeDatabase(), which warns while a connection is
        // still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup_check"));
        db.setDatabaseName(dbFile);
        QVERIFY(db.open());
        // Compares the whole sorted lists, so an extra table fails the test as well as a missing
        // one.
        QCOMPARE(sortedTables(db), sorted(Schema::tableNames(Schema::Database::Main)));
        // The columns are read by position: 0 is the user name, 1 the password hash, and 2 to 7
        // the rights. A change in the table's column order has to be followed here.
        QSqlQuery op = Db::exec(db, QStringLiteral("SELECT * FROM %1").arg(Dialect::quote(QStringLiteral("管理员"))));
        QVERIFY(op.next());
        QCOMPARE(op.value(0).toString(), QStringLiteral("馆长"));
        QVERIFY(Password::isHash(op.value(1).toString()));
        // The password checked is the file's first line with its blanks kept. The check below
        // differs in the last digit only, to show that a near match is rejected.
        QVERIFY(Password::verify(op.value(1).toString(), QStringLiteral("借 书 2024")));
        QVERIFY(!Password::verify(op.value(1).toString(), QStringLiteral("借 书 2025")));
        // Six columns, 2 to 7, must all be true; the failure message names the column.
        for (int i = 2; i < 8; ++i)
            QVERIFY2(op.value(i).toBool(), qPrintable(op.record().fieldName(i)));
        // There must be exactly one operator in a new home.
        QVERIFY(!op.next());
        // Lets go of the finished query so that it does not hold the connection when it is closed.
        op = QSqlQuery();
        // The web user's row and install.ini must agree, which matters most when the password was
        // generated and no option tells what it is.
        QCOMPARE(Db::scalar(db, QStringLiteral("SELECT userpass FROM userlogin WHERE username = ?"), {QStringLiteral("超级用户")})
                     .toString(),
                 settings.initialWebPassword());
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup_check"));
}

void TestSetup::passwordFromStandardInput()
{
    QTemporaryDir tmp;
    const QString home = tmp.filePath(QStringLiteral("home"));
    // A "-" in place of the file name makes the tool read the password from standard input, here
    // "from-stdin" and a line feed.
    const ProcessRun r = runTool({"init", home, "--operator", "admin", "--password-file", "-", "--hash-limits", "minimum"},
                          "from-stdin\n");
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QString hash;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("stdin_check"));
        db.setDatabaseName(QDir(home).filePath(QStringLiteral("excel/excel.cab")));
        QVERIFY(db.open());
        // The hash is copied into a string declared outside the block, so it can be verified once
        // the connection is gone.
        hash = Db::scalar(db, QStringLiteral("SELECT %1 FROM %2")
                                  .arg(Dialect::quote(QStringLiteral("密码")), Dialect::quote(QStringLiteral("管理员"))))
                   .toString();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("stdin_check"));
    // Matches without the line feed, so the line's ending is not part of the password.
    QVERIFY(Password::verify(hash, QStringLiteral("from-stdin")));
}

void TestSetup::neverOverwrites_data()
{
    QTest::addColumn<QString>("existing");
    // One existing file at a time: each of the three must be enough by itself to stop init.
    QTest::newRow("settings file") << QStringLiteral("set_ini/init_ini.ini");
    QTest::newRow("installation settings") << QStringLiteral("set_ini/install.ini");
    QTest::newRow("database") << QStringLiteral("excel/excel.cab");
}

void TestSetup::neverOverwrites()
{
    QFETCH(QString, existing);
    QTemporaryDir tmp;
    const QString home = tmp.path();
    // Makes just the folder of the existing file, such as "set_ini" for set_ini/install.ini, so
    // whatever else appears in the home was made by the tool.
    QVERIFY(QDir(home).mkpath(QFileInfo(existing).path()));
    const QString path = writeText(QDir(home).filePath(existing), "kept as it was\n");
    const QByteArray before = fileHash(path);

    const ProcessRun r = runTool({"init", home, "--operator", "admin", "--password-file", m_password, "--hash-limits", "minimum"});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("不会覆盖")), qPrintable(r.err));
    // The same hash means the file was neither rewritten nor removed.
    QCOMPARE(fileHash(path), before);
    // The one entry is the folder made above, "set_ini" or "excel", so the refusal came before any
    // other folder was made.
    QCOMPARE(QDir(home).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QFileInfo(existing).path()});

    // A finished home is refused as a whole, and stays as it was.
    QTemporaryDir other;
    QVERIFY(runTool({"init", other.path(), "--operator", "a", "--password-file", m_password, "--hash-limits", "minimum"})
                .code
            == 0);
    const QString install = QDir(other.path()).filePath(QStringLiteral("set_ini/install.ini"));
    const QString db = QDir(other.path()).filePath(QStringLiteral("excel/excel.cab"));
    const QByteArray installBefore = fileHash(install);
    const QByteArray dbBefore = fileHash(db);
    // A new run would bring a new cipher key and operator "b", so a rewrite of either file would
    // change its hash.
    QCOMPARE(runTool({"init", other.path(), "--operator", "b", "--password-file", m_password}).code, 1);
    QCOMPARE(fileHash(install), installBefore);
    QCOMPARE(fileHash(db), dbBefore);
}

void TestSetup::failureLeavesNothing()
{
    // A file where the database folder belongs stops the tool half-way.
    QTemporaryDir tmp;
    const QString home = tmp.path();
    writeText(QDir(home).filePath(QStringLiteral("excel")), "not a folder");
    // Mode 0750 differs from the owner-only mode a finished home has, so a tool that narrowed the
    // permissions and then failed without putting them back would be noticed.
    QFile::setPermissions(home, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                    | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    // Read back instead of reusing the flags above, because Qt may also report the current user's
    // bits beside the owner's.
    const QFileDevice::Permissions before = QFileInfo(home).permissions();

    const ProcessRun r = runTool({"init", home, "--operator", "admin", "--password-file", m_password, "--hash-limits", "minimum"});
    QCOMPARE(r.code, 1);
    // The message must name the entry that stood in the way.
    QVERIFY2(r.err.contains(QStringLiteral("excel")), qPrintable(r.err));
    // Hidden entries are listed too, so a temporary or lock file left in the home would fail the
    // test.
    QCOMPARE(QDir(home).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"excel"});
    QCOMPARE(QFileInfo(home).permissions(), before);
}

void TestSetup::badArguments_data()
{
    // Each row holds a full command line and a piece of text that must appear in the error output,
    // often the name of the option at fault.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    const QString pw = m_dir.filePath(QStringLiteral("pw"));
    // A lone line feed has an empty first line, so the file can be read but gives an empty
    // password.
    const QString empty = writeText(m_dir.filePath(QStringLiteral("empty")), "\n");
    // A complete and valid operator and password. Rows that add it are wrong in one respect only,
    // so the message must be about that.
    const QStringList base = {"--operator", "admin", "--password-file", pw};
    // HOME is appended below as "<home>".
    QTest::newRow("no command") << QStringList{} << QStringLiteral("没有给出命令");
    QTest::newRow("unknown command") << QStringList{"install"} << QStringLiteral("未知的命令");
    // What follows init here is an option, which must not be taken for the home.
    QTest::newRow("no home") << QStringList{"init", "--operator", "admin", "--password-file", pw}
                             << QStringLiteral("HOME");
    QTest::newRow("two homes") << QStringList{"init", "<home>", "other"} + base << QStringLiteral("多余的参数");
    QTest::newRow("no operator") << QStringList{"init", "<home>", "--password-file", pw} << QStringLiteral("--operator");
    // Two blanks are a value, but not an acceptable user name.
    QTest::newRow("blank operator") << QStringList{"init", "<home>", "--operator", "  ", "--password-file", pw}
                                    << QStringLiteral("用户名");
    // The option stands last, so there is nothing after it to take as its value.
    QTest::newRow("option without value") << QStringList{"init", "<home>", "--password-file", pw, "--operator"}
                                          << QStringLiteral("缺少值");
    QTest::newRow("missing password file")
        << QStringList{"init", "<home>", "--operator", "admin", "--password-file", m_dir.filePath("none")}
        << QStringLiteral("不能读取文件");
    QTest::newRow("empty password") << QStringList{"init", "<home>", "--operator", "admin", "--password-file", empty}
                                    << QStringLiteral("口令不能为空");
    // The tool cannot ask for the password because runTool() gives it a pipe and not a terminal;
    // the message must point to the option instead.
    QTest::newRow("no password, no terminal") << QStringList{"init", "<home>", "--operator", "admin"}
                                              << QStringLiteral("--password-file");
    QTest::newRow("unknown option") << QStringList{"init", "<home>", "--colour", "red"} + base << QStringLiteral("未知的参数");
    // The base arguments bring --operator a second time. The tool must complain and not let one of
    // the two win.
    QTest::newRow("option twice") << QStringList{"init", "<home>", "--operator", "b"} + base << QStringLiteral("两次");
    QTest::newRow("server without database")
        << QStringList{"init", "<home>", "--server", "127.0.0.1", "--user", "u"} + base << QStringLiteral("--database");
    QTest::newRow("server without user")
        << QStringList{"init", "<home>", "--server", "127.0.0.1", "--database", "d"} + base << QStringLiteral("--user");
    // The part after the comma is the port, and "abc" is not a number.
    QTest::newRow("bad server port")
        << QStringList{"init", "<home>", "--server", "db,abc", "--user", "u", "--database", "d"} + base
        << QStringLiteral("端口");
    // allmarc is the name of a catalogue database that init makes on the server, as
    // postgresInstall() checks, so the main database may not use it.
    QTest::newRow("reserved database name")
        << QStringList{"init", "<home>", "--server", "db", "--user", "u", "--database", "allmarc"} + base
        << QStringLiteral("allmarc");
    // The reverse of the rows above: the name of a server database makes no sense without a
    // server.
    QTest::newRow("database without server") << QStringList{"init", "<home>", "--database", "d"} + base
                                             << QStringLiteral("--server");
    // Zero is a number but not a usable port.
    QTest::newRow("bad Z39.50 port") << QStringList{"init", "<home>", "--z3950-port", "0"} + base
                                     << QStringLiteral("Z39.50 端口");
    // A port with no host before the comma.
    QTest::newRow("bad catalogue server") << QStringList{"init", "<home>", "--catalogue-server", ",1433"} + base
                                          << QStringLiteral("编目服务器");
    // The leading blank must be refused, not silently removed.
    QTest::newRow("padded Z39.50 host") << QStringList{"init", "<home>", "--z3950-host", " z.org"} + base
                                        << QStringLiteral("空白");
    // Four digits where five are required.
    QTest::newRow("short detail code") << QStringList{"init", "<home>", "--detail-code", "1234"} + base
                                       << QStringLiteral("5 位数字");
    QTest::newRow("bad hash limits") << QStringList{"init", "<home>", "--hash-limits", "fast"} + base
                                     << QStringLiteral("--hash-limits");
    // The restore command checks its arguments the same way: first with the backup missing, then
    // with one file too many.
    QTest::newRow("restore without backup")
        << QStringList { "restore", "<home>" } << QStringLiteral("BACKUP");
    QTest::newRow("restore with more")
        << QStringList { "restore", "<home>", "a.mdb", "b.mdb" } << QStringLiteral("多余的参数");
    QTest::newRow("encipher without home") << QStringList{"encipher", "value"} << QStringLiteral("--home");
    QTest::newRow("encipher without value") << QStringList{"encipher", "--home", "<home>"} << QStringLiteral("值");
}

void TestSetup::badArguments()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QTemporaryDir tmp;
    // Lies inside the temporary folder but is not made, so the last check below can tell whether
    // the tool made it.
    const QString home = tmp.filePath(QStringLiteral("home"));
    // The rows are built before this folder exists, so they carry a placeholder. QFETCH gives a
    // local copy, so the list can be changed.
    args.replaceInStrings(QStringLiteral("<home>"), home);
    const ProcessRun r = runTool(args);
    // Code 2 sets a wrong command line apart from a run that started and failed, which gives 1.
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // The complaint belongs on standard error; standard output must stay empty.
    QVERIFY(r.out.isEmpty());
    QVERIFY2(!QFileInfo::exists(home), "the tool made the home despite the bad arguments");
}

void TestSetup::encipherRoundTrips()
{
    QTemporaryDir tmp;
    QVERIFY(runTool({"init", tmp.path(), "--operator", "a", "--password-file", m_password, "--hash-limits", "minimum"})
                .code
            == 0);
    InstallSettings settings;
    QVERIFY(settings.loadFrom(QDir(tmp.path()).filePath(QStringLiteral("set_ini/install.ini"))));
    // Lengths around 16: the values have 12, 16, 17 and 5 characters, the last one non-ASCII, so a
    // value that exactly fills 16 bytes and one that goes past them are both covered.
    const QStringList values = {QStringLiteral("z3950.nlc.cn"), QStringLiteral("abcdefghijklmnop"),
                                QStringLiteral("abcdefghijklmnopq"), QStringLiteral("国家图书馆")};
    for (const QString &value : values) {
        const ProcessRun r = runTool({"encipher", "--home", tmp.path(), value});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QString hex = r.out.trimmed();
        // 32 hex digits are 16 bytes, so the enciphered text must be a whole number of 16-byte
        // pieces, whatever the length of the value.
        QCOMPARE(hex.size() % 32, 0);
        QCOMPARE(hex, hex.toUpper());
        // Uses the key of the home that was named in the command, so the tool must have read the
        // same install.ini.
        const SettingsCipher::Result back = SettingsCipher::DecryptSettingValue(hex, settings.cipherKey());
        QVERIFY(back.ok);
        // The fill at the end is trimmed before the comparison; without that, a value that does
        // not fill its last piece would not match.
        QCOMPARE(trimControl(back.value), value);
    }
    const ProcessRun missing = runTool({"encipher", "--home", m_dir.filePath(QStringLiteral("nohome")), "x"});
    // The arguments are well formed but the home does not exist, so the code is 1 and not 2. The
    // message names install.ini, the file that holds the key.
    QCOMPARE(missing.code, 1);
    QVERIFY(missing.err.contains(QStringLiteral("install.ini")));
}

void TestSetup::helpPrintsUsage()
{
    const ProcessRun r = runTool({"--help"});
    // Asking for help is a success, and the text is expected on standard output, not on standard
    // error.
    QCOMPARE(r.code, 0);
    for (const char *option : { "init HOME", "restore HOME BACKUP", "encipher --home", "--server HOST[,PORT]",
                                "--z3950-host", "--detail-code" })
        QVERIFY2(r.out.contains(QString::fromLatin1(option)), option);
}

void TestSetup::postgresInstall()
{
    if (!TestDb::postgresAvailable())
        QSKIP("TUSHUGUAN_TEST_PG is not set");
    const TestDb::PgServer s = TestDb::pgServer();
    const QString server = s.host + QLatin1Char(',') + QString::number(s.port);
    const QString serverPw = writeText(m_dir.filePath(QStringLiteral("serverpw")), s.password.toUtf8() + '\n');
    // One random suffix for both names, so runs that share a server do not collide. The names also
    // carry a non-ASCII character, which the tool must quote and store correctly.
    const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(12);
    const QString first = QStringLiteral("tsg_setup_一_") + suffix;
    const QString second = QStringLiteral("tsg_setup_二_") + suffix;

    // Looks in the server's own list through a short-lived connection. The inner block ends the
    // handle before the connection is removed, so the name can be used again at the next call.
    auto exists = [](const QString &name) {
        bool found = false;
        {
            QSqlDatabase admin = TestDb::openPg(QStringLiteral("setup_admin"), QStringLiteral("postgres"));
            found = Db::scalar(admin, QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = ?"), {name}).toInt() > 0;
            admin.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("setup_admin"));
        return found;
    };
    // Closes its session before returning, since one left open would get in the way when the
    // database is dropped.
    auto tablesOf = [](const QString &database) {
        QStringList t;
        {
            QSqlDatabase db = TestDb::openPg(QStringLiteral("setup_check"), database);
            t = sortedTables(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("setup_check"));
        return t;
    };
    // The two catalogue databases have fixed names that all libraries on the server share. Whether
    // they were there is noted before the first install, so that cleanup drops them only if this
    // test brought them.
    const bool hadCatalogueServer = exists(QStringLiteral("allmarc"));
    const bool hadSecondCatalogue = exists(QStringLiteral("masternew"));
    // Runs on every way out, including a failed QVERIFY. It uses the names and flags by reference,
    // so they have to be declared before it.
    auto cleanup = qScopeGuard([&] {
        TestDb::dropPgDatabase(first);
        TestDb::dropPgDatabase(second);
        if (!hadCatalogueServer)
            TestDb::dropPgDatabase(QStringLiteral("allmarc"));
        if (!hadSecondCatalogue)
            TestDb::dropPgDatabase(QStringLiteral("masternew"));
    });

    // The homes differ in folder and database only; operator, server and user are the same for all
    // three runs.
    auto init = [&](const QString &home, const QString &database) {
        return runTool({"init", home, "--operator", "admin", "--password-file", m_password, "--hash-limits", "minimum",
                        "--server", server, "--user", s.user, "--server-password-file", serverPw, "--database",
                        database});
    };
    QTemporaryDir tmp;
    const QString home1 = tmp.filePath(QStringLiteral("one"));
    const ProcessRun r1 = init(home1, first);
    QVERIFY2(r1.code == 0, qPrintable(r1.err));
    // With a server the main database is not a file, so none may be made in the home.
    QVERIFY(!QFileInfo::exists(QDir(home1).filePath(QStringLiteral("excel/excel.cab"))));
    QVERIFY(ownerOnly(QDir(home1).filePath(QStringLiteral("set_ini/init_ini.ini"))));
    IniFile ini;
    QVERIFY(ini.open(QDir(home1).filePath(QStringLiteral("set_ini/init_ini.ini"))));
    // 1 marks a home on a server, where initMakesHome() finds 0. The four keys below must hold
    // what the command line and the password file gave.
    QCOMPARE(ini.readString("setnet", "net"), QStringLiteral("1"));
    QCOMPARE(ini.readString("setnet", "sn"), server);
    QCOMPARE(ini.readString("setnet", "sa"), s.user);
    QCOMPARE(ini.readString("setnet", "pw"), s.password);
    QCOMPARE(ini.readString("setnet", "dn"), first);
    InstallSettings settings;
    QVERIFY(settings.loadFrom(QDir(home1).filePath(QStringLiteral("set_ini/install.ini"))));
    // The catalogue server is this server unless told otherwise.
    QCOMPARE(decipher(ini, QStringLiteral("a1"), settings.cipherKey()), server);
    // Defaults to the server's user here, not to the "sa" of a home without a server.
    QCOMPARE(settings.catalogueServerUser(), s.user);

    QCOMPARE(tablesOf(first), sorted(Schema::tableNames(Schema::Database::Main)));
    {
        QSqlDatabase db = TestDb::openPg(QStringLiteral("setup_op"), first);
        // Picks the operator by name, so it does not depend on the order of rows or columns.
        const QString hash = Db::scalar(db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                                .arg(Dialect::quote(QStringLiteral("密码")), Dialect::quote(QStringLiteral("管理员")),
                                                     Dialect::quote(QStringLiteral("用户名"))),
                                        {QStringLiteral("admin")})
                                 .toString();
        QVERIFY(Password::verify(hash, QStringLiteral("借 书 2024")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup_op"));
    // Checked also when the catalogues were there before the test, so a server whose catalogues
    // have other tables fails here.
    QCOMPARE(tablesOf(QStringLiteral("allmarc")), sorted(Schema::tableNames(Schema::Database::CatalogueServer)));
    QCOMPARE(tablesOf(QStringLiteral("masternew")), sorted(Schema::tableNames(Schema::Database::SecondCatalogue)));

    // A second library on the same server finds the catalogues in place.
    const ProcessRun r2 = init(tmp.filePath(QStringLiteral("two")), second);
    QVERIFY2(r2.code == 0, qPrintable(r2.err));
    // The first install has either made allmarc or found it, so the second must report it as
    // existing even on a fresh server.
    QVERIFY(r2.out.contains(QStringLiteral("allmarc 已存在")));

    // An existing main database is refused before anything is made.
    const QString home3 = tmp.filePath(QStringLiteral("three"));
    // Same database name as the first library but a new home, so the database is the only reason
    // to refuse.
    const ProcessRun r3 = init(home3, first);
    QCOMPARE(r3.code, 1);
    QVERIFY2(r3.err.contains(first), qPrintable(r3.err));
    // Shows the order of work: the server is checked before any folder is made.
    QVERIFY(!QFileInfo::exists(home3));
    // The refused run must leave the first library's tables as they were.
    QCOMPARE(tablesOf(first), sorted(Schema::tableNames(Schema::Database::Main)));
}

// No GUI is needed, since the tool runs as a process of its own.
QTEST_GUILESS_MAIN(TestSetup)
#include "tst_setup.moc"
