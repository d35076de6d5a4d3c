#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Brings a main database made by an older version up to date: the columns
// and tables this version reads are added where they are missing, each on
// its own, with the initial values that belong to them. A second run finds
// nothing to do. Tables the database never had (公告栏 on some installations)
// are not created by a column step; their columns are skipped. Older rows
// are made to fit this version first: booleans stored as -1 (the older
// program's true) become 1, and text columns narrower than this version's
// are widened, so that what it writes (a password's hash) fits.
namespace SchemaUpgrade {

struct Result
{
    QStringList added; // "书籍资料.收藏次数", "申请归还", ...
    QStringList widened; // "管理员.密码", ...: columns narrower than this version's
    QStringList errors; // what could not be added, with the database's text
    bool ok() const { return errors.isEmpty(); }
};

struct Options
{
    QString initialWebPassword; // userlogin's first row when the table is made
    QString homeDir; // where bookpic/x is made; empty: none
};

Result run(const QSqlDatabase &db, const Options &options);

} // namespace SchemaUpgrade
