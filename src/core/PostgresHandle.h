#pragma once

#include <QSqlDatabase>

struct pg_cancel;
struct pg_conn;
struct pg_result;

namespace Db {

// The calls of PostgreSQL's client library that COPY and a cancel need,
// taken from the library the Qt driver has loaded (never loaded here).
struct Libpq
{
    // The library's ExecStatusType, PGTransactionStatusType and field codes.
    enum { CommandOk = 1, CopyIn = 4 };
    enum { TransactionActive = 1 };
    static constexpr int SqlState = 'C';

    pg_result *(*exec)(pg_conn *, const char *);
    int (*resultStatus)(const pg_result *);
    void (*clear)(pg_result *);
    int (*putCopyData)(pg_conn *, const char *, int);
    int (*putCopyEnd)(pg_conn *, const char *);
    pg_result *(*getResult)(pg_conn *);
    char *(*resultErrorField)(const pg_result *, int);
    char *(*errorMessage)(const pg_conn *);
    int (*transactionStatus)(const pg_conn *);
    pg_cancel *(*getCancel)(pg_conn *);
    int (*cancel)(pg_cancel *, char *, int);
    void (*freeCancel)(pg_cancel *);

    // Nothing when the library is not loaded or lacks one of them.
    static const Libpq *get();
};

// The PostgreSQL connection under a Qt connection; nothing for another engine.
pg_conn *postgresHandle(const QSqlDatabase &db);

} // namespace Db
