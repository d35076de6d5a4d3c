#pragma once

// Several desk processes lending and returning on one database at once,
// through the circulation services: the driver program (tsg_deskload) and
// the checks the load test and its benchmark share.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace deskload {

constexpr int kQuota = 5;

struct Size
{
    int processes = 8;
    int cycles = 500; // lending and return cycles per process
    int books = 200;
    int readers = 100;
};

// Reader type "学生" with kQuota, readers R001.., books B0001.. (one copy each, in the library).
void seed(const QSqlDatabase &db, const Size &size);

// The driver program, beside the test programs in the build tree.
QString driverPath();
// Its arguments for the database of db (an SQLite file or a PostgreSQL database on the test server).
QStringList databaseArguments(const QSqlDatabase &db);

struct Outcome
{
    qint64 lendings = 0; // lending commits that succeeded
    qint64 loans = 0; // books they lent
    qint64 returns = 0; // books returned
    qint64 refusals = 0; // the desks' own refusals
    QStringList errors; // anything else, with its text
    double seconds = 0;
};

// Starts size.processes drivers at once and adds up what they report.
Outcome run(const QSqlDatabase &db, const Size &size);

// Where the books, readers and ledgers disagree with each other after a
// run, one line each; empty when all agree.
QStringList inconsistencies(const QSqlDatabase &db, const Outcome &outcome);

} // namespace deskload
