#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <stdexcept>

// A database statement failed; what() holds the database's own text.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

namespace Db {

// Prepares, binds positionally and runs; throws DbError on failure.
QSqlQuery exec(const QSqlDatabase &db, const QString &sql, const QVariantList &binds = {});
// Same, but reports failure instead of throwing (optional steps).
bool tryExec(const QSqlDatabase &db, const QString &sql, const QVariantList &binds = {},
             QString *error = nullptr);
// First column of the first row; an invalid QVariant when there is none.
QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &binds = {});
// Number of rows the statement changed.
int execCount(const QSqlDatabase &db, const QString &sql, const QVariantList &binds = {});

// The real column names of a table, in table order (empty when it does not exist).
QStringList columns(const QSqlDatabase &db, const QString &table);
bool tableExists(const QSqlDatabase &db, const QString &table);
// The table's own spelling of a column, matched without regard to Latin
// letter case; nothing when the table has no such column.
std::optional<QString> column(const QSqlDatabase &db, const QString &table, const QString &name);

// Runs the enclosed statements as one unit: rolled back unless commit() is
// called. Nesting on one connection is not supported.
class Transaction
{
public:
    explicit Transaction(const QSqlDatabase &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    QSqlDatabase m_db;
    bool m_done = false;
};

} // namespace Db
