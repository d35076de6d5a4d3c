#pragma once

#include "TestDb.h"
#include "core/Db.h"
#include "core/Dialect.h"

#include <QSqlDriver>
#include <QSqlError>

#include <sqlite3.h>

#include <cstring>

namespace testsupport {

// While it lives, every statement of the test's connection that reads one
// table fails with the database's own error: SQLite refuses it through an
// authorizer ("access to ... is prohibited"); on PostgreSQL another
// connection holds the table and the read gives up after a short lock
// time-out.
class UnreadableTable
{
public:
    UnreadableTable(const TestDb &test, const QString &table) : m_db(test.db()), m_table(table.toUtf8())
    {
        if (test.engine() == TestDb::Engine::SQLite) {
            sqlite3_set_authorizer(handle(), &deny, this);
            return;
        }
        QSqlDatabase holder = TestDb::openPg(kHolder, test.databaseName());
        if (!holder.transaction())
            qFatal("no transaction: %s", qPrintable(holder.lastError().text()));
        Db::exec(holder, QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(Dialect::quote(table)));
        Db::exec(m_db, QStringLiteral("SET lock_timeout = '200ms'"));
        m_locked = true;
    }
    ~UnreadableTable()
    {
        if (!m_locked) {
            sqlite3_set_authorizer(handle(), nullptr, nullptr);
            return;
        }
        {
            QSqlDatabase holder = QSqlDatabase::database(kHolder);
            holder.rollback();
            holder.close();
        }
        QSqlDatabase::removeDatabase(kHolder);
        Db::exec(m_db, QStringLiteral("SET lock_timeout = 0"));
    }
    UnreadableTable(const UnreadableTable &) = delete;
    UnreadableTable &operator=(const UnreadableTable &) = delete;

private:
    static inline const QString kHolder = QStringLiteral("unreadable-table-holder");

    sqlite3 *handle() const { return *static_cast<sqlite3 *const *>(m_db.driver()->handle().data()); }
    static int deny(void *context, int action, const char *table, const char *, const char *, const char *)
    {
        const auto *self = static_cast<const UnreadableTable *>(context);
        return action == SQLITE_READ && table && std::strcmp(table, self->m_table.constData()) == 0
            ? SQLITE_DENY
            : SQLITE_OK;
    }

    QSqlDatabase m_db;
    QByteArray m_table;
    bool m_locked = false;
};

} // namespace testsupport
