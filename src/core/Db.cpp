#include "core/Db.h"

#include "core/Dialect.h"

#include <QSqlError>
#include <QSqlRecord>

namespace Db {

namespace {
QString errorText(const QSqlError &e)
{
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.text().trimmed();
    return t;
}
} // namespace

QSqlQuery exec(const QSqlDatabase &db, const QString &sql, const QVariantList &binds)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // PostgreSQL prepares only SELECT, INSERT, UPDATE and DELETE: a statement
    // without values (DDL, CREATE DATABASE, SET) runs as it is.
    if (binds.isEmpty()) {
        if (!q.exec(sql))
            throw DbError(errorText(q.lastError()));
        return q;
    }
    if (!q.prepare(sql))
        throw DbError(errorText(q.lastError()));
    for (const QVariant &v : binds)
        q.addBindValue(v);
    if (!q.exec())
        throw DbError(errorText(q.lastError()));
    return q;
}

bool tryExec(const QSqlDatabase &db, const QString &sql, const QVariantList &binds, QString *error)
{
    try {
        exec(db, sql, binds);
        return true;
    } catch (const DbError &e) {
        if (error)
            *error = e.message();
        return false;
    }
}

QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = exec(db, sql, binds);
    if (q.next())
        return q.value(0);
    return {};
}

int execCount(const QSqlDatabase &db, const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = exec(db, sql, binds);
    return q.numRowsAffected();
}

QStringList columns(const QSqlDatabase &db, const QString &table)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(Dialect::quote(table))))
        return {};
    const QSqlRecord r = q.record();
    QStringList names;
    names.reserve(r.count());
    for (int i = 0; i < r.count(); ++i)
        names.append(r.fieldName(i));
    return names;
}

bool tableExists(const QSqlDatabase &db, const QString &table)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(Dialect::quote(table)));
}

std::optional<QString> column(const QSqlDatabase &db, const QString &table, const QString &name)
{
    const QString wanted = name.trimmed();
    for (const QString &c : columns(db, table)) {
        if (c.compare(wanted, Qt::CaseInsensitive) == 0)
            return c;
    }
    return std::nullopt;
}

Transaction::Transaction(const QSqlDatabase &db) : m_db(db)
{
    if (!m_db.transaction())
        throw DbError(errorText(m_db.lastError()));
}

Transaction::~Transaction()
{
    if (!m_done)
        m_db.rollback();
}

void Transaction::commit()
{
    if (!m_db.commit()) {
        const QString e = errorText(m_db.lastError());
        m_db.rollback();
        m_done = true;
        throw DbError(e);
    }
    m_done = true;
}

} // namespace Db
