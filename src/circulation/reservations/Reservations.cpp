/*
 * Deletes reservations and return requests, and supplies the SQL texts with which the windows list
 * them and the overdue loans. Deleting a reservation also touches the book's state, so both
 * changes share one transaction, while deleting a request is a single statement. The overdue
 * statement and its bind value come from two methods and must be used together.
 */
#include "circulation/reservations/Reservations.h"

#include "core/Db.h"
#include "core/Dialect.h"
#include "core/Tdm.h"

namespace circulation {

namespace {
// Books that a deletion released: reserved, and held by no reservation left.
const QString kRelease = QStringLiteral(
    R"(UPDATE "书籍资料" SET "在馆状态" = '在馆' WHERE "在馆状态" = '已被预定' AND "ID" = ? )"
    R"(AND NOT EXISTS (SELECT 1 FROM "读者预定" r WHERE r."书籍索引" = "书籍资料"."ID"))");
} // namespace

void Reservations::purge(const QSqlDatabase &db, const QDate &today)
{
    Tdm::releaseExpiredReservations(db, today);
}

bool Reservations::remove(const QSqlDatabase &db, qint64 serial)
{
    Db::Transaction tx(db);
    // The book has to be read first: once the reservation is deleted, nothing here leads to it any
    // more.
    const QVariant book
        = Db::scalar(db, QStringLiteral(R"(SELECT "书籍索引" FROM "读者预定" WHERE "序号" = ?)"), { serial });
    if (Db::execCount(db, QStringLiteral(R"(DELETE FROM "读者预定" WHERE "序号" = ?)"), { serial }) == 0) {
        // Another user was quicker; the transaction ends without a change.
        tx.commit();
        return false;
    }
    // Runs after the deletion, or the NOT EXISTS test would still find this very reservation. If
    // reservations 5 and 6 both hold book 12, removing 5 leaves it reserved and removing 6 sets it
    // to 在馆.
    if (!book.isNull())
        Db::exec(db, kRelease, { book });
    tx.commit();
    return true;
}

void Reservations::removeAll(const QSqlDatabase &db)
{
    Db::Transaction tx(db);
    // Here the books come first, because they are found through the reservation rows deleted next.
    // No check for remaining holders is needed, as no reservation remains.
    Db::exec(
        db,
        QStringLiteral(R"(UPDATE "书籍资料" SET "在馆状态" = '在馆' WHERE "在馆状态" = '已被预定' )"
                       R"(AND "ID" IN (SELECT "书籍索引" FROM "读者预定" WHERE "书籍索引" IS NOT NULL))"));
    Db::exec(db, QStringLiteral(R"(DELETE FROM "读者预定")"));
    tx.commit();
}

bool Reservations::removeRequest(const QSqlDatabase &db, qint64 serial)
{
    return Db::execCount(db, QStringLiteral(R"(DELETE FROM "申请归还" WHERE "序号" = ?)"), { serial }) > 0;
}

void Reservations::removeAllRequests(const QSqlDatabase &db)
{
    Db::exec(db, QStringLiteral(R"(DELETE FROM "申请归还")"));
}

QString Reservations::reservationsQuery()
{
    return QStringLiteral(R"(SELECT "序号", "读者编号", "读者姓名", "联系电话", "当前本数", "书籍名称", )"
                          R"("中图分类", "书籍索引", "预定日期", "终止日期" FROM "读者预定" )"
                          R"(ORDER BY "预定日期" DESC, "读者编号")");
}

QString Reservations::requestsQuery()
{
    return QStringLiteral(R"(SELECT "序号", "读者编号", "读者姓名", "联系电话", "书籍编号", "书籍名称", )"
                          R"("中图分类", "申请日期" FROM "申请归还" ORDER BY "申请日期" DESC, "读者编号")");
}

QString Reservations::overdueQuery(LoanKind kind)
{
    // The comparison is strict, so a loan due today is not listed. Both joins are inner: a loan
    // whose item or reader record is missing does not appear.
    if (kind == LoanKind::Book)
        return QStringLiteral(
            R"(SELECT r."读者编号", r."读者姓名", r."读者类型", b."书籍编号", b."书籍名称", )"
            R"(b."当前本数", )"
            R"(b."中图分类", l."借阅日期", l."应还日期", b."书籍价格", b."作者信息", b."分类名称", )"
            R"(b."出版社名", b."出版日期", b."书籍页码", l."操作员" )"
            R"(FROM "书籍借阅清单" l JOIN "书籍资料" b ON b."ID" = l."书籍索引" )"
            R"(JOIN "读者资料" r ON r."读者编号" = l."读者索引" )"
            R"(WHERE l."应还日期" < ? ORDER BY r."读者编号", l."序号")");
    return QStringLiteral(
        R"(SELECT r."读者编号", r."读者姓名", r."读者类型", p."期刊编号", p."期刊名称", )"
        R"(p."中图分类", )"
        R"(l."借阅日期", l."应还日期", p."期刊价格", p."主编信息", p."分类名称", p."出版社名", )"
        R"(p."期刊刊期", p."期刊页数", l."操作员" )"
        R"(FROM "期刊借阅清单" l JOIN "期刊资料" p ON p."ID" = l."期刊索引" )"
        R"(JOIN "读者资料" r ON r."读者编号" = l."读者索引" )"
        R"(WHERE l."应还日期" < ? ORDER BY r."读者编号", l."序号")");
}

QVariantList Reservations::overdueBinds(const QSqlDatabase &db, const QDate &today)
{
    // One value for the single place marker that both overdue statements have, in the form the
    // connection's dialect uses for dates.
    return { Dialect::of(db).dateValue(today) };
}

} // namespace circulation
