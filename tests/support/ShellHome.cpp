/*
 * Puts a whole home folder on disk around a test database and starts the shell on it. The order in
 * the constructor matters: database first, then the settings files, then the data module with its
 * connections, and the windows last. The destructor goes the other way. The home directory, the
 * window registry and the skins are shared by the whole process, so only one such object should
 * live at a time.
 */
#include "ShellHome.h"

#include "MessagesRecorder.h"

#include "core/Db.h"
#include "core/Gbk.h"
#include "core/Home.h"
#include "core/InstallSettings.h"
#include "core/Password.h"
#include "core/Tdm.h"
#include "core/WindowRegistry.h"
#include "shell/RegisterShell.h"
#include "shell/Skins.h"

#include <QDir>
#include <QFile>

ShellHome::ShellHome(TestDb::Engine engine, const QString &extraIni,
                     const std::function<void(const QSqlDatabase &)> &makeDatabase)
    : m_engine(engine)
{
    // Without makeDatabase the schema is created here; with it the database starts empty and the
    // callback fills it.
    m_db = std::make_unique<TestDb>(engine, !makeDatabase);
    if (makeDatabase)
        makeDatabase(m_db->db());
    m_home = m_db->dir() + QStringLiteral("/home");
    QDir().mkpath(m_home + QStringLiteral("/set_ini"));
    QDir().mkpath(m_home + QStringLiteral("/excel"));
    Home::setDir(m_home);

    InstallSettings install;
    install.setCipherKey(QStringLiteral("testkey0123456789abcdefghijklmnopqr"));
    install.setDetailModeCode(QStringLiteral("12345"));
    install.setMinimumHashLimits(true);
    install.save(m_home + QStringLiteral("/set_ini/install.ini"));

    QString ini;
    // From here on the SQLite copy is separate: rows written later through m_db do not reach it.
    if (engine == TestDb::Engine::SQLite) {
        // The test database is finished (no open transaction): copy it in place.
        QFile::copy(m_db->databaseName(), m_home + QStringLiteral("/excel/excel.cab"));
        ini = QStringLiteral("[setnet]\r\nnet=0\r\n");
    } else {
        const TestDb::PgServer s = TestDb::pgServer();
        // The last three values go in with one call, so a "%5" inside a password stays as it is
        // instead of being replaced.
        ini = QStringLiteral("[setnet]\r\nnet=1\r\nsn=%1,%2\r\nsa=%3\r\npw=%4\r\ndn=%5\r\n")
                  .arg(s.host)
                  .arg(s.port)
                  .arg(s.user, s.password, m_db->databaseName());
    }
    // extraIni follows directly, so it should open with a section header of its own; loose lines
    // would fall under [SetUserInfo].
    if (!extraIni.contains(QStringLiteral("[SetUserInfo]")))
        ini += QStringLiteral("[SetUserInfo]\r\ntc=2\r\n");
    ini += extraIni;
    QFile f(m_home + QStringLiteral("/set_ini/init_ini.ini"));
    if (f.open(QIODevice::WriteOnly))
        f.write(Gbk::encode(ini));
    // Gets the text out of the file's buffer before the data module is created.
    f.close();

    // Start-up messages (no second catalogue on the test server) are not the test's.
    MessagesRecorder::Scope quiet;
    m_dm = std::make_unique<Tdm>();
    m_dm->DataModuleCreate();
    // The program opens them just after the log-in form is drawn.
    m_dm->openServerConnections();
    WindowRegistry::instance().reset();
    shell::registerAll();
    WindowRegistry::instance().createStartupWindows();
}

ShellHome::~ShellHome()
{
    // Windows go before the data module. m_db is destroyed after this body and takes the database
    // and the folder with it.
    WindowRegistry::instance().reset();
    Skins::clear();
    m_dm.reset();
}

QSqlDatabase ShellHome::db() const
{
    return m_dm->ADOConnection1();
}

QString ShellHome::path(const QString &relative) const
{
    return m_home + QLatin1Char('/') + relative;
}

void ShellHome::addOperator(const QString &name, const QString &password, const OperatorRights &r, bool plain)
{
    // A value that is already a hash is stored untouched, as hashing it again would make the
    // original password useless.
    const QString stored = plain || Password::isHash(password) ? password : Password::hash(password);
    Db::exec(db(),
             QStringLiteral(
                 "INSERT INTO \"管理员\" (\"用户名\", \"密码\", \"系统设置\", \"系统管理\", \"基本操作\", "
                 "\"系统查询\", \"统计分析\", \"报表打印\") VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
             { name, stored, r.systemSettings, r.systemManagement, r.basicOperations, r.systemQuery,
               r.statistics, r.reportPrinting });
}

void ShellHome::removeOperators()
{
    Db::exec(db(), QStringLiteral("DELETE FROM \"管理员\""));
}
