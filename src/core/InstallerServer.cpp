/*
 * Opens PostgreSQL connections under unique names and uses them to look for, create and drop
 * databases. openServer returns an owning Connection, and its db() looks the handle up by name for
 * the other functions. CREATE and DROP DATABASE run over a connection to some other database,
 * which createDatabase receives as admin and dropDatabase opens itself.
 */
#include "core/InstallerServer.h"

#include "core/Db.h"
#include "core/Dialect.h"
#include "core/InstallerError.h"

#include <QSqlError>
#include <QUuid>

namespace Installer {

Connection::Connection(const QString &driver)
    : m_name(QStringLiteral("tsg_setup_") + QUuid::createUuid().toString(QUuid::Id128))
{
    QSqlDatabase::addDatabase(driver, m_name);
}

Connection::~Connection()
{
    {
        // The inner scope ends this handle before removeDatabase, since Qt warns and breaks the
        // connection's queries if a copy is still alive then. Copies that callers took from db()
        // must be gone by now too.
        QSqlDatabase d = QSqlDatabase::database(m_name, false);
        d.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

std::unique_ptr<Connection> openServer(const Server &s, const QString &database)
{
    auto c = std::make_unique<Connection>(QStringLiteral("QPSQL"));
    // Declared after c, so when the throw below unwinds, this handle goes before the Connection
    // removes its name.
    QSqlDatabase db = c->db();
    db.setHostName(s.address.host);
    db.setPort(s.address.port);
    db.setUserName(s.user);
    db.setPassword(s.password);
    db.setDatabaseName(database);
    db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    if (!db.open())
        throw Error(QStringLiteral("无法连接数据库服务器 %1 上的数据库 %2：%3")
                        .arg(s.address.host, database, db.lastError().text().trimmed()));
    return c;
}

bool databaseExists(const QSqlDatabase &admin, const QString &name)
{
    return Db::scalar(admin, QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = ?"), { name })
               .toInt()
        > 0;
}

bool hasTables(const QSqlDatabase &db)
{
    return Db::scalar(db,
                      QStringLiteral("SELECT count(*) FROM information_schema.tables "
                                     "WHERE table_schema = current_schema()"))
               .toInt()
        > 0;
}

QString createDatabase(const QSqlDatabase &admin, const QString &name)
{
    // PostgreSQL accepts an encoding or locale differing from the template's only with template0.
    // An identifier cannot be a bound parameter, hence the quoting.
    const QString base
        = QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(Dialect::quote(name));
    QString icuError;
    // A refusal here is not fatal: the plain statement follows, and only its failure throws.
    if (Db::tryExec(
            admin, base + QStringLiteral(" LOCALE_PROVIDER icu ICU_LOCALE 'zh-u-co-pinyin' LOCALE 'C.UTF-8'"),
            {}, &icuError))
        return QStringLiteral("拼音排序（ICU）");
    QString error;
    if (!Db::tryExec(admin, base, {}, &error))
        throw Error(QStringLiteral("不能创建数据库 %1：%2").arg(name, error));
    return QStringLiteral("服务器默认排序");
}

void dropDatabase(const Server &s, const QString &name)
{
    try {
        // A session cannot drop the database it is connected to, so this one connects to postgres.
        auto admin = openServer(s, QStringLiteral("postgres"));
        Db::tryExec(admin->db(),
                    QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(Dialect::quote(name)));
    } catch (const Error &) { }
}

} // namespace Installer
