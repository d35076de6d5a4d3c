/*
 * Builds a new installation from a set of options, and enciphers single values for an existing
 * one. init runs validate and checkNewHome before it makes anything, then creates the folders, the
 * template's files, the main database (an SQLite file or a PostgreSQL database, with two optional
 * catalogue databases) and two settings files. Along the way it registers undo steps with one Undo
 * object, so that an Error halfway takes the work back in reverse order. A fresh random key ties
 * the two settings files together: section a of one is enciphered with the key stored in the
 * other, so both have to come from the same run.
 */
#include "core/Installer.h"
#include "core/InstallerServer.h"

#include "core/Db.h"
#include "core/Dialect.h"
#include "core/Home.h"
#include "core/Gbk.h"
#include "core/InstallSettings.h"
#include "core/Password.h"
#include "core/PinyinCollation.h"
#include "core/Schema.h"
#include "core/ServerAddress.h"
#include "core/Settings.h"
#include "core/SettingsCipher.h"
#include "platform/InstallTree.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>

#include <sodium.h>

#include <functional>

namespace Installer {

namespace {

// 36 characters, none of which checkSettingValue would refuse, so a key or web password drawn from
// them reads back from an INI file as written.
const QString kLower = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
using Home::kDatabaseFile;
using Home::kInstallFile;
using Home::kSettingsFile;
// Both names are fixed: init creates these databases under them, and validate refuses them for the
// main database, which would otherwise collide with one of the two.
const QString kCatalogueServerDb = QStringLiteral("allmarc");
const QString kSecondCatalogueDb = QStringLiteral("masternew");

// The folders a home needs, also when the template lacks them.
const QStringList kFolders = {QStringLiteral("set_ini"), QStringLiteral("database"), QStringLiteral("excel"),
                              QStringLiteral("report"),  QStringLiteral("skin"),     QStringLiteral("photo"),
                              QStringLiteral("bookpic"), QStringLiteral("bookpic/x"), QStringLiteral("backup")};

const QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// A folder needs the execute bit as well, or its owner could not enter it.
const QFileDevice::Permissions kOwnerOnlyDir = kOwnerOnly | QFileDevice::ExeOwner;

// Round trip through the codec: a text with a character that GBK lacks does not come back equal.
bool encodableInGbk(const QString &text)
{
    return Gbk::decode(Gbk::encode(text)) == text;
}

// A settings-file value must come back as written: the INI reader trims
// blanks and drops surrounding quotes, and the file holds one line per key.
std::optional<QString> checkSettingValue(const QString &what, const QString &value)
{
    // Either character would end the line in the file and turn the rest of the value into a line
    // of its own.
    if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
        return QStringLiteral("%1不能包含换行").arg(what);
    if (value != value.trimmed())
        return QStringLiteral("%1的首尾不能是空白").arg(what);
    // The size test lets a single quote character pass: it is first and last character at once,
    // but encloses nothing.
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        return QStringLiteral("%1不能用双引号括起来").arg(what);
    if (!encodableInGbk(value))
        return QStringLiteral("%1含有 GBK 编码不能表示的字符").arg(what);
    return std::nullopt;
}

// Accepts the ASCII digits 0 to 9 only, unlike QChar::isDigit, which also takes the digits of
// other scripts. An empty text is not a number.
bool isDigits(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (const QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// Undo list: what init made, removed again in reverse order on failure.
class Undo
{
public:
    // Runs during stack unwinding when init throws, so a step must not let an exception out:
    // leaving a destructor that way ends the program.
    ~Undo()
    {
        if (m_committed)
            return;
        for (auto it = m_steps.rbegin(); it != m_steps.rend(); ++it)
            (*it)();
    }
    // Steps run after the functions that added them have returned, so they have to capture by
    // value. Add a step only once its object exists; otherwise a failure could remove something
    // that was there before.
    void add(std::function<void()> step) { m_steps.push_back(std::move(step)); }
    void commit() { m_committed = true; }

private:
    std::vector<std::function<void()>> m_steps;
    bool m_committed = false;
};

// Takes the finished hash, not the password. The six true values are the six rights, in the order
// of the column list.
void insertOperator(const QSqlDatabase &db, const QString &name, const QString &passwordHash)
{
    // Every right granted.
    Db::exec(db,
             QStringLiteral(R"(INSERT INTO "管理员" ("用户名", "密码", "系统设置", "系统管理", "基本操作", )"
                            R"("系统查询", "统计分析", "报表打印") VALUES (?, ?, ?, ?, ?, ?, ?, ?))"),
             {name, passwordHash, true, true, true, true, true, true});
}

// Expects an open connection to an empty database and works alike for SQLite and PostgreSQL. A
// DbError is turned into an Error, the type init reports its failures with.
void fillMainDatabase(const QSqlDatabase &db, const Options &o, const QString &webPassword, const QString &hash)
{
    try {
        Schema::Options so;
        so.initialWebPassword = webPassword;
        Schema::create(db, Schema::Database::Main, so);
        // Trimmed because validate only checks that the name is not blank; " admin " is stored as
        // "admin".
        insertOperator(db, o.operatorName.trimmed(), hash);
    } catch (const DbError &e) {
        throw Error(QStringLiteral("创建主数据库失败：%1").arg(e.message()));
    }
}

// Lends the wanted limits to the shared settings object for one call. The old flag is put back
// before either check below can throw, so a failure does not leave the changed limits behind.
QString hashPassword(const Options &o)
{
    // Password::hash reads the limits from the installation settings.
    InstallSettings &settings = InstallSettings::instance();
    const bool before = settings.minimumHashLimits();
    settings.setMinimumHashLimits(o.minimumHashLimits);
    const QString hash = Password::hash(o.operatorPassword);
    settings.setMinimumHashLimits(before);
    // Asked before the empty hash is looked at, since it gives the more exact reason.
    if (const QString why = Password::unavailable(); !why.isEmpty())
        throw Error(why);
    if (hash.isEmpty())
        throw Error(QStringLiteral("不能计算口令的散列值（内存不足？）"));
    return hash;
}

// Makes a folder (and its parents), remembering each one it made.
void makeFolder(const QString &path, Undo &undo)
{
    // Climbs from the wanted folder to the nearest one that exists and collects the missing ones,
    // outermost first. For /a/b/c with only /a present, made becomes /a/b, /a/b/c.
    QStringList made;
    QString p = QDir::cleanPath(path);
    while (!QFileInfo::exists(p)) {
        made.prepend(p);
        const QString parent = QFileInfo(p).path();
        // The root is its own parent; without this stop the loop would not end there.
        if (parent == p)
            break;
        p = parent;
    }
    for (const QString &dir : std::as_const(made)) {
        if (!QDir().mkdir(dir))
            throw Error(QStringLiteral("不能创建文件夹 %1").arg(dir));
        // rmdir removes empty folders only, so a folder into which something else was put in the
        // meantime survives the undo. Reverse order takes the inner folders first.
        undo.add([dir] { QDir().rmdir(dir); });
    }
    // The loop stops at whatever exists, which can be a plain file of that name.
    if (!QFileInfo(path).isDir())
        throw Error(QStringLiteral("%1 已存在，但不是文件夹").arg(path));
}

// Creates a file that must not exist yet. Besides the check here, NewOnly makes open itself fail
// if the file appears in between.
void writeFile(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions, Undo &undo)
{
    if (QFileInfo::exists(path))
        throw Error(QStringLiteral("%1 已存在，不会覆盖").arg(path));
    QFile f(path);
    // Owner-only from the first byte on.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw Error(QStringLiteral("不能写入 %1：%2").arg(path, f.errorString()));
    // Registered right after the open succeeded: from here on the file is ours, and a failed write
    // must not leave a partial one behind.
    undo.add([path] { QFile::remove(path); });
    // Set while the file is still empty, so the content is not written under wider permissions.
    // The result is checked by the second call after closing.
    f.setPermissions(permissions);
    // flush is part of the test because write may only fill Qt's buffer; a full disk can show up
    // as late as here.
    if (f.write(bytes) != bytes.size() || !f.flush())
        throw Error(QStringLiteral("不能写入 %1：%2").arg(path, f.errorString()));
    f.close();
    if (!f.setPermissions(permissions))
        throw Error(QStringLiteral("不能设置 %1 的权限").arg(path));
}

QString templateFolder(const Options &o)
{
    return o.templateDir.isEmpty() ? platform::InstallTree::homeTemplateDir() : o.templateDir;
}

// The files of the template, without the .keep markers that only exist to
// carry empty folders in git. Existing files stay.
void copyTemplate(const QString &root, const QString &home, Undo &undo)
{
    // Hidden files have to be listed too, since a folder that holds just a .keep would otherwise
    // not be seen and not be created.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = QDir(root).relativeFilePath(source);
        const QString target = QDir(home).filePath(relative);
        // Comes before the .keep test on purpose: the marker is skipped, but its folder is made.
        makeFolder(QFileInfo(target).path(), undo);
        if (QFileInfo(source).fileName() == QLatin1String(".keep") || QFileInfo::exists(target))
            continue;
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("不能读取 %1").arg(source));
        writeFile(target, in.readAll(), QFileDevice::ReadOwner | QFileDevice::WriteOwner, undo);
    }
}

// Hex cipher texts on their way from init to settingsFileText, which maps them to keys: a2 host,
// d1 port, s1 database, y1 user and y2 password of Z39.50, and a1 the catalogue server.
struct SectionA {
    QString a2, d1, s1, y1, y2, a1;
};

QByteArray settingsFileText(const Options &o, const QString &detailCode, const SectionA &a)
{
    Settings::NewFile file;
    // The network keys are set only for a server installation. restore later chooses the engine by
    // net: 1 means PostgreSQL, 0 the SQLite file.
    if (!o.server.isEmpty()) {
        file.set(Settings::net, 1);
        file.set(Settings::server, o.server);
        file.set(Settings::serverUser, o.serverUser);
        file.set(Settings::serverPassword, o.serverPassword);
        file.set(Settings::database, o.database);
    }
    // The same code goes into the installation settings file, so init has to pass one value to
    // both.
    file.set(Settings::listMode, detailCode);
    file.set(Settings::z3950Host, a.a2);
    file.set(Settings::z3950Port, a.d1);
    file.set(Settings::z3950Database, a.s1);
    file.set(Settings::z3950User, a.y1);
    file.set(Settings::z3950Password, a.y2);
    file.set(Settings::marcServerSource, a.a1);
    return file.text();
}

// An existing folder is accepted as long as it holds none of the three files that make an
// installation; other files in it stay.
std::optional<QString> checkNewHome(const QString &home)
{
    const QFileInfo info(home);
    if (info.exists() && !info.isDir())
        return QStringLiteral("%1 已存在，但不是文件夹").arg(home);
    for (const QString &f : {kSettingsFile, kInstallFile, kDatabaseFile}) {
        if (QFileInfo::exists(QDir(home).filePath(f)))
            return QStringLiteral("%1 已经是一个安装好的主目录（已有 %2），不会覆盖").arg(home, f);
    }
    return std::nullopt;
}

} // namespace

// Draws each character on its own. randombytes_uniform spreads evenly over the alphabet, where a
// plain remainder would favour its first characters. The alphabet must not be empty, as at() needs
// a valid index.
QString randomText(int length, const QString &alphabet)
{
    // Returns 1 when the library is already initialised, so repeated calls pass and only a
    // negative value is a failure.
    if (sodium_init() < 0)
        throw Error(QStringLiteral("libsodium 初始化失败"));
    QString out;
    out.reserve(length);
    for (int i = 0; i < length; ++i)
        out.append(alphabet.at(int(randombytes_uniform(uint32_t(alphabet.size())))));
    return out;
}

// Returns the first reason found. init builds on these checks without repeating them: it
// dereferences the parsed server address and takes the database name, port and codes as they are.
std::optional<QString> validate(const Options &o)
{
    if (o.home.trimmed().isEmpty())
        return QStringLiteral("没有给出主目录");
    if (o.operatorName.trimmed().isEmpty())
        return QStringLiteral("没有给出第一个操作员的用户名（--operator）");
    if (o.operatorPassword.isEmpty())
        return QStringLiteral("操作员口令不能为空");
    if (!o.server.isEmpty()) {
        QString why;
        if (!ServerAddress::parse(o.server, &why))
            return why;
        if (o.serverUser.isEmpty())
            return QStringLiteral("使用数据库服务器时必须给出用户名（--user）");
        if (o.database.isEmpty())
            return QStringLiteral("使用数据库服务器时必须给出数据库名（--database）");
        // PostgreSQL's limit for a name counts bytes, not characters. A Chinese character takes
        // three in UTF-8, so 21 of them fit (63 bytes) and 22 do not (66).
        if (o.database.toUtf8().size() > 63)
            return QStringLiteral("数据库名“%1”太长（最多 63 字节）").arg(o.database);
        if (o.database == kCatalogueServerDb || o.database == kSecondCatalogueDb)
            return QStringLiteral("数据库名“%1”留给编目服务器和第二书目库，不能用作主数据库").arg(o.database);
        // These four go into the settings file as plain text, so each must survive being read
        // back.
        const QList<QPair<QString, QString>> values = {{QStringLiteral("服务器地址"), o.server},
                                                       {QStringLiteral("服务器用户名"), o.serverUser},
                                                       {QStringLiteral("服务器口令"), o.serverPassword},
                                                       {QStringLiteral("数据库名"), o.database}};
        for (const auto &v : values) {
            if (auto e = checkSettingValue(v.first, v.second))
                return e;
        }
    } else if (!o.serverUser.isEmpty() || !o.database.isEmpty() || !o.serverPassword.isEmpty()) {
        // Server options without a server are refused rather than ignored; otherwise a forgotten
        // --server would quietly produce an SQLite installation.
        return QStringLiteral("--user、--server-password-file 和 --database 只能与 --server 一起使用");
    }
    if (!o.catalogueServer.isEmpty()) {
        QString why;
        if (!ServerAddress::parse(o.catalogueServer, &why))
            return QStringLiteral("编目服务器：") + why;
    }
    if (o.z3950Host.trimmed().isEmpty())
        return QStringLiteral("Z39.50 服务器地址不能为空");
    const int port = o.z3950Port.toInt();
    // Both tests are needed: toInt would take "+210", which isDigits refuses, and a number too
    // large for an int becomes 0 and falls below 1.
    if (!isDigits(o.z3950Port) || port < 1 || port > 65535)
        return QStringLiteral("Z39.50 端口“%1”不是 1 到 65535 之间的数字").arg(o.z3950Port);
    if (o.z3950Database.trimmed().isEmpty())
        return QStringLiteral("Z39.50 数据库名不能为空");
    // User, password and catalogue server may be empty: the first two are stored that way, and for
    // the third init chooses a default.
    const QList<QPair<QString, QString>> enciphered = {{QStringLiteral("Z39.50 服务器地址"), o.z3950Host},
                                                       {QStringLiteral("Z39.50 数据库名"), o.z3950Database},
                                                       {QStringLiteral("Z39.50 用户名"), o.z3950User},
                                                       {QStringLiteral("Z39.50 口令"), o.z3950Password},
                                                       {QStringLiteral("编目服务器地址"), o.catalogueServer}};
    for (const auto &v : enciphered) {
        // Deciphered values are trimmed: blanks at either end would be lost.
        if (auto e = checkSettingValue(v.first, v.second))
            return e;
    }
    if (!o.detailCode.isEmpty() && (o.detailCode.size() != 5 || !isDigits(o.detailCode)))
        return QStringLiteral("明细模式代码“%1”必须是 5 位数字").arg(o.detailCode);
    // The limit applies to a given password; an empty one is replaced in init by five random
    // characters.
    if (o.webPassword.size() > 50)
        return QStringLiteral("网站初始口令太长（最多 50 个字符）");
    // These three are kept in the installation settings file, an INI file too.
    const QList<QPair<QString, QString>> installValues = {
        {QStringLiteral("网站初始口令"), o.webPassword},
        {QStringLiteral("编目服务器用户名"), o.catalogueUser.value_or(QString())},
        {QStringLiteral("编目服务器口令"), o.cataloguePassword.value_or(QString())}};
    for (const auto &v : installValues) {
        if (auto e = checkSettingValue(v.first, v.second))
            return e;
    }
    return std::nullopt;
}

// The order matters throughout: checks first, then the server's refusal, the home, the databases,
// the installation settings and finally the settings file. Throws Error after undoing the
// registered steps; on success nothing is undone.
QStringList init(const Options &o)
{
    if (auto e = validate(o))
        throw Error(*e);
    // Made absolute once, because the undo steps and the report use paths derived from it.
    const QString home = QDir(o.home).absolutePath();
    if (auto e = checkNewHome(home))
        throw Error(*e);
    const QString templateDir = templateFolder(o);
    if (!QFileInfo(templateDir).isDir())
        throw Error(QStringLiteral("没有找到新主目录的模板文件夹 %1").arg(templateDir));

    const bool onServer = !o.server.isEmpty();
    Server server;
    if (onServer) {
        // validate has parsed the same text successfully, so the optional holds a value.
        server.address = *ServerAddress::parse(o.server);
        server.user = o.serverUser;
        server.password = o.serverPassword;
    }
    QStringList report;
    // Declared before admin and the connections below. Locals are destroyed in reverse order, so
    // on a throw those sessions close first, and the server does not refuse to drop a database
    // because init itself is still connected to it.
    Undo undo;

    // Refuse an existing main database before anything is made.
    std::unique_ptr<Connection> admin;
    if (onServer) {
        // The maintenance database exists before ours does, so questions about other databases and
        // their creation go through it.
        admin = openServer(server, QStringLiteral("postgres"));
        if (databaseExists(admin->db(), o.database))
            throw Error(QStringLiteral("数据库服务器上已有数据库 %1，不会覆盖").arg(o.database));
    }

    // The home folder, owner-only (it holds the database and the secrets).
    const bool homeExisted = QFileInfo::exists(home);
    const QFileDevice::Permissions homePermissions = QFileInfo(home).permissions();
    makeFolder(home, undo);
    // For a folder that was there before, this is the first step registered and so the last one
    // undone, after the content made in it has been removed.
    if (homeExisted)
        undo.add([home, homePermissions] { QFile::setPermissions(home, homePermissions); });
    if (!QFile::setPermissions(home, kOwnerOnlyDir))
        throw Error(QStringLiteral("不能设置 %1 的权限").arg(home));
    // These come before the template, whose files then find their folders in place.
    for (const QString &f : kFolders)
        makeFolder(QDir(home).filePath(f), undo);
    copyTemplate(templateDir, home, undo);
    report << QStringLiteral("主目录：%1").arg(home);

    // A new key for each installation; it is kept only in the installation settings file, and
    // section a cannot be deciphered without it.
    const QString cipherKey = randomText(35, kLower);
    const QString detailCode = o.detailCode.isEmpty() ? randomText(5, QStringLiteral("0123456789")) : o.detailCode;
    const QString webPassword = o.webPassword.isEmpty() ? randomText(5, kLower) : o.webPassword;
    // Computed before a database is made, so a failure here costs only the folders and template
    // files.
    const QString hash = hashPassword(o);

    if (!onServer) {
        const QString file = QDir(home).filePath(kDatabaseFile);
        // SQLite would create the file with default permissions. An existing empty file counts as
        // a new database, so it is made owner-only first and then opened.
        writeFile(file, {}, kOwnerOnly, undo);
        PinyinCollation::registerWithEverySqliteConnection(); // for its indexes in that order
        Connection c(QStringLiteral("QSQLITE"));
        QSqlDatabase db = c.db();
        db.setDatabaseName(file);
        if (!db.open())
            throw Error(QStringLiteral("不能打开数据库文件 %1：%2").arg(file, db.lastError().text()));
        fillMainDatabase(db, o, webPassword, hash);
        report << QStringLiteral("主数据库：%1").arg(file);
    } else {
        const QString collation = createDatabase(admin->db(), o.database);
        const QString name = o.database;
        // Registered before the tables are created, so that a failure in fillMainDatabase drops
        // the whole database.
        undo.add([server, name] { dropDatabase(server, name); });
        {
            auto c = openServer(server, o.database);
            // The inner block closes this session at once; left open, it would stand in the way of
            // dropping the database if a catalogue step fails later.
            fillMainDatabase(c->db(), o, webPassword, hash);
        }
        report << QStringLiteral("主数据库：服务器 %1 上的 %2（%3）").arg(o.server, o.database, collation);

        if (o.createCatalogues) {
            const QList<QPair<QString, Schema::Database>> remote = {
                {kCatalogueServerDb, Schema::Database::CatalogueServer},
                {kSecondCatalogueDb, Schema::Database::SecondCatalogue}};
            // Three cases: a missing database is created and filled, an existing one without
            // tables is filled, and an existing one with tables is left alone and reported.
            for (const auto &r : remote) {
                bool created = false;
                if (!databaseExists(admin->db(), r.first)) {
                    createDatabase(admin->db(), r.first);
                    const QString n = r.first;
                    undo.add([server, n] { dropDatabase(server, n); });
                    created = true;
                }
                auto c = openServer(server, r.first);
                if (!created && hasTables(c->db())) {
                    report << QStringLiteral("数据库 %1 已存在，未改动").arg(r.first);
                    continue;
                }
                try {
                    Schema::create(c->db(), r.second);
                    // A database that was there before must not be dropped on undo, so only the
                    // tables put into it are removed. For one created above, the drop already
                    // registered covers them.
                    if (!created) {
                        const QString n = r.first;
                        const Schema::Database which = r.second;
                        // Opens its own session, as c is long closed when the step runs. An Error
                        // is swallowed because the step is called from Undo's destructor.
                        undo.add([server, n, which] {
                            try {
                                auto db = openServer(server, n);
                                for (const QString &t : Schema::tableNames(which))
                                    Db::tryExec(db->db(), QStringLiteral("DROP TABLE %1").arg(Dialect::quote(t)));
                            } catch (const Error &) {
                            }
                        });
                    }
                } catch (const DbError &e) {
                    throw Error(QStringLiteral("在数据库 %1 中创建数据表失败：%2").arg(r.first, e.message()));
                }
                report << QStringLiteral("数据库 %1：已创建数据表 %2").arg(r.first, Schema::tableNames(r.second).join(QStringLiteral("、")));
            }
        }
    }
    // No longer needed; the undo steps get the Server itself and connect anew.
    admin.reset();

    // The settings of section a, enciphered under the new key.
    const QString catalogueServer =
        !o.catalogueServer.isEmpty() ? o.catalogueServer : (onServer ? o.server : QStringLiteral("127.0.0.1"));
    SectionA a;
    a.a2 = SettingsCipher::EncryptToHex(o.z3950Host, cipherKey);
    a.d1 = SettingsCipher::EncryptToHex(o.z3950Port, cipherKey);
    a.s1 = SettingsCipher::EncryptToHex(o.z3950Database, cipherKey);
    a.y1 = SettingsCipher::EncryptToHex(o.z3950User, cipherKey);
    a.y2 = SettingsCipher::EncryptToHex(o.z3950Password, cipherKey);
    a.a1 = SettingsCipher::EncryptToHex(catalogueServer, cipherKey);
    // The user and password are left out because they may be empty. The other four inputs are not
    // empty at this point, so an empty result means that enciphering failed.
    if (a.a2.isEmpty() || a.d1.isEmpty() || a.s1.isEmpty() || a.a1.isEmpty())
        throw Error(QStringLiteral("不能加密设置值"));

    // A local object, so the shared instance keeps its values while the new home's file is
    // written.
    InstallSettings install;
    install.setCipherKey(cipherKey);
    // value_or acts only when no value was given: an empty password passed explicitly stays empty
    // and is not replaced by the main server's.
    install.setCatalogueServer(o.catalogueUser.value_or(onServer ? o.serverUser : QStringLiteral("sa")),
                               o.cataloguePassword.value_or(onServer ? o.serverPassword : QString()));
    install.setDetailModeCode(detailCode);
    install.setInitialWebPassword(webPassword);
    install.setMinimumHashLimits(o.minimumHashLimits);
    const QString installFile = QDir(home).filePath(kInstallFile);
    // Created empty beforehand so that it has owner-only permissions and an undo step before save
    // puts the key and passwords into it.
    writeFile(installFile, {}, kOwnerOnly, undo);
    if (!install.save(installFile))
        throw Error(QStringLiteral("不能写入安装设置文件 %1").arg(installFile));
    report << QStringLiteral("安装设置：%1（只有所有者可读写，含网站初始口令）").arg(installFile);

    // Written last: a settings file marks a finished home.
    const QString settingsFile = QDir(home).filePath(kSettingsFile);
    writeFile(settingsFile, settingsFileText(o, detailCode, a), kOwnerOnly, undo);
    report << QStringLiteral("设置文件：%1").arg(settingsFile);
    report << QStringLiteral("第一个操作员：%1（全部权限）").arg(o.operatorName.trimmed());

    // Has to stay the last step that matters: after it a failure would leave everything in place.
    undo.commit();
    return report;
}

// Produces a value for section a of an existing home. The key is read from that home's own file,
// since a text enciphered under another installation's key could not be read there.
QString encipher(const QString &home, const QString &value)
{
    const QString file = QDir(home).filePath(kInstallFile);
    InstallSettings install;
    if (!QFileInfo::exists(file) || !install.loadFrom(file))
        throw Error(QStringLiteral("找不到安装设置文件 %1").arg(file));
    if (install.cipherKey().isEmpty())
        throw Error(QStringLiteral("安装设置文件 %1 中没有设置加密密钥").arg(file));
    // The same test as for the values given to init, because the deciphered text is trimmed when
    // it is read.
    if (auto e = checkSettingValue(QStringLiteral("要加密的值"), value))
        throw Error(*e);
    return SettingsCipher::EncryptToHex(value, install.cipherKey());
}

} // namespace Installer
