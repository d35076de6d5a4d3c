#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

struct pg_cancel;
struct pg_conn;
struct pg_result;

namespace Db {

// The calls of PostgreSQL's client library that COPY, the held sort's cursor,
// a plan, a cancel and the check for a session the server ended need, taken
// from the library the Qt driver has loaded (never loaded here): the one
// table of them in the program.
struct Libpq
{
    // The library's ExecStatusType, ConnStatusType, PGTransactionStatusType
    // and field codes.
    enum { CommandOk = 1, TuplesOk = 2, CopyIn = 4 };
    enum { ConnectionOk = 0 };
    enum { TransactionIdle = 0, TransactionActive = 1 };
    static constexpr int SqlState = 'C';

    pg_result *(*exec)(pg_conn *, const char *);
    pg_result *(*execParams)(pg_conn *, const char *, int, const unsigned *, const char *const *, const int *,
                             const int *, int);
    int (*resultStatus)(const pg_result *);
    void (*clear)(pg_result *);
    int (*putCopyData)(pg_conn *, const char *, int);
    int (*putCopyEnd)(pg_conn *, const char *);
    pg_result *(*getResult)(pg_conn *);
    char *(*resultErrorField)(const pg_result *, int);
    char *(*errorMessage)(const pg_conn *);
    int (*transactionStatus)(const pg_conn *);
    int (*status)(const pg_conn *);
    int (*socket)(const pg_conn *);
    pg_cancel *(*getCancel)(pg_conn *);
    int (*cancel)(pg_cancel *, char *, int);
    void (*freeCancel)(pg_cancel *);
    int (*ntuples)(const pg_result *);
    char *(*getvalue)(const pg_result *, int, int);

    // Nothing while the library is not loaded (no connection to a server yet)
    // or when it lacks one of them.
    static const Libpq *get();

    // Runs sql with its positional placeholders (?) bound in turn to binds,
    // sent as text for the server to read in their place, as Qt's driver
    // would have them read. False, with the server's text in *error, when
    // it fails; a bind of a type taken no further (see bindsAsText) fails it.
    bool execBound(pg_conn *conn, const QString &sql, const QVariantList &binds, QString *error) const;
    // The same for a statement that gives rows: the text of each row's first
    // column; nothing, with the server's text in *error, when it fails.
    std::optional<QStringList> firstColumnBound(pg_conn *conn, const QString &sql, const QVariantList &binds,
                                                QString *error) const;
    // Whether every bind goes as text the way Qt's driver binds it: NULL,
    // booleans, whole and real numbers, text and dates.
    static bool bindsAsText(const QVariantList &binds);

private:
    pg_result *runBound(pg_conn *conn, const QString &sql, const QVariantList &binds, QString *error) const;
};

// The statement with its positional placeholders numbered ($1, $2, ...);
// those inside quotes and comments stay.
QString numberedPlaceholders(const QString &sql);

// The PostgreSQL connection under a Qt connection; nothing for another engine.
pg_conn *postgresHandle(const QSqlDatabase &db);

} // namespace Db
