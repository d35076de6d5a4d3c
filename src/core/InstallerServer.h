#pragma once

#include "core/ServerAddress.h"

#include <QSqlDatabase>
#include <QString>

#include <memory>

// What the installation tool's commands share: their own named connections
// and the databases they make on a PostgreSQL server.
namespace Installer {

// A named connection that is closed and removed when it goes out of scope.
class Connection
{
public:
    explicit Connection(const QString &driver);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

struct Server
{
    ServerAddress address;
    QString user;
    QString password;
};

// Opens a database on the server; throws Error.
std::unique_ptr<Connection> openServer(const Server &s, const QString &database);
bool databaseExists(const QSqlDatabase &admin, const QString &name);
bool hasTables(const QSqlDatabase &db);
// Chinese text sorts by pinyin in SQL when the server has ICU; otherwise the
// database takes the server's default collation. Returns which; throws Error.
QString createDatabase(const QSqlDatabase &admin, const QString &name);
// Drops it, closing its sessions; nothing more can be done about a server
// that went away.
void dropDatabase(const Server &s, const QString &name);

} // namespace Installer
