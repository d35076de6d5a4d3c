/*
 * Works out what a list of books shows: the columns to select, the totals under a filter, the
 * column a quick search looks in and the loans of one book. The switch oneToOne decides how copies
 * are counted: at 1 a row's status text tells whether it is lent, otherwise two count columns do.
 * bookTotals() runs its own queries, while the loan functions only hand back SQL with its binds
 * for the caller to run.
 */
#include "catalogue/BookList.h"

#include "catalogue/KindCondition.h"
#include "core/Db.h"
#include "core/Dialect.h"
#include "core/grid/GridColumn.h"

#include <QSqlQuery>

namespace catalogue {

namespace {

QString q(const QString &name)
{
    return Dialect::quote(name);
}

QVariant scalarOf(const QSqlDatabase &db, const BoundSql &s)
{
    return Db::scalar(db, s.sql, s.binds);
}

} // namespace

const QString &bookTable()
{
    static const QString t = QStringLiteral("书籍资料");
    return t;
}

// The order here becomes the column order of the light select. The text is split at bare commas,
// so a space beside a name would keep it from matching.
QStringList lightBookColumns()
{
    return QStringLiteral(
               "书籍编号,书籍名称,标准ISBN,作者信息,书籍价格,中图分类,当前本数,分类名称,出版社名,出版地点,"
               "出版日期,书籍页码,藏书总量,馆内剩余,存放位置,书籍开本,所属语种,配送物品,书籍版次,所属丛书,"
               "印刷版面,入库时间,备注信息,在馆状态,书籍流水,借出次数,内容简介,图片,密级,索书号,种次号,拼音,"
               "选中,馆藏地,ID")
        .split(QLatin1Char(','));
}

// Light mode keeps only the names the table really has, so a missing column does not break the
// select. The table's own spelling is quoted: a column stored as id is selected as id although the
// list says ID.
QString bookSelectList(const QSqlDatabase &db, bool fullMode)
{
    if (fullMode)
        return QStringLiteral("*");
    const QStringList real = Db::columns(db, bookTable());
    QStringList out;
    for (const QString &c : lightBookColumns()) {
        for (const QString &r : real) {
            if (r.compare(c, Qt::CaseInsensitive) == 0) {
                out.append(q(r));
                break;
            }
        }
    }
    return out.join(QLatin1Char(','));
}

// Light mode fills in the row count and nothing else. In full mode the same filter goes into each
// query, so the figures describe the same rows.
BookTotals bookTotals(const QSqlDatabase &db, const ListFilter &filter, bool fullMode, int oneToOne,
                      const QString &kindCondition)
{
    BookTotals t;
    const QString from = QStringLiteral(" FROM ") + q(bookTable());
    if (!fullMode) {
        t.rows = scalarOf(
                     db,
                     { QStringLiteral("SELECT count(%1)").arg(q(QStringLiteral("ID"))) + from + filter.where,
                       filter.binds })
                     .toLongLong();
        return t;
    }
    // The two counts look for exactly these statuses; a row with another or no status is in
    // neither, so lent plus remaining can be less than rows.
    if (oneToOne == 1) {
        const QString status = q(QStringLiteral("在馆状态")) + QStringLiteral(" = ?");
        const QString count = QStringLiteral("SELECT count(%1)").arg(q(QStringLiteral("ID"))) + from;
        const ListFilter in = filter.andAlso(status, { QStringLiteral("在馆") });
        const ListFilter out = filter.andAlso(status, { QStringLiteral("借出") });
        t.remaining = scalarOf(db, { count + in.where, in.binds });
        t.lent = scalarOf(db, { count + out.where, out.binds });
    } else {
        // A total of 5 with 3 remaining adds 2 to lent and 3 to remaining. A sum over no rows is
        // NULL in SQL and is kept as an empty QVariant, not turned into 0.
        QSqlQuery r = Db::exec(db,
                               QStringLiteral("SELECT sum(%1 - %2), sum(%2)")
                                       .arg(q(QStringLiteral("藏书总量")), q(QStringLiteral("馆内剩余")))
                                   + from + filter.where,
                               filter.binds);
        if (r.next()) {
            t.lent = r.value(0).isNull() ? QVariant() : QVariant(r.value(0).toLongLong());
            t.remaining = r.value(1).isNull() ? QVariant() : QVariant(r.value(1).toLongLong());
        }
    }
    // The price is weighted by copies: 2 copies at 25.50 add 51.
    QSqlQuery all = Db::exec(
        db,
        QStringLiteral("SELECT count(%1), sum(%2), sum(%3 * %2)")
                .arg(q(QStringLiteral("ID")), q(QStringLiteral("藏书总量")), q(QStringLiteral("书籍价格")))
            + from + filter.where,
        filter.binds);
    if (all.next()) {
        t.rows = all.value(0).toLongLong();
        t.copies = all.value(1).isNull() ? QVariant() : QVariant(all.value(1).toLongLong());
        t.price = all.value(2);
    }
    // A grouping that cannot be used costs only the title count; the figures above are still
    // returned, along with kindError.
    const KindColumns kinds = kindColumns(db, kindCondition);
    if (!kinds.ok()) {
        t.kindError = kinds.error;
        return t;
    }
    // The inner query gives one row for each group and the outer one counts them: three rows
    // forming two groups give 2.
    t.kinds = scalarOf(db,
                       { QStringLiteral("SELECT count(*) FROM (SELECT 1 AS one") + from + filter.where
                             + QStringLiteral(" GROUP BY ") + kinds.groupBy + QStringLiteral(") kinds"),
                         filter.binds });
    return t;
}

QString quickSearchColumn(int radio)
{
    switch (radio) {
    case 0:
        return QStringLiteral("书籍编号");
    case 1:
        return QStringLiteral("拼音");
    case 2:
        return QStringLiteral("书籍名称");
    default:
        return QStringLiteral("标准ISBN");
    }
}

// With counts, the two numbers are compared as trimmed text: 3 left of 5 is lent, 5 of 5 is not,
// and two NULLs are equal. With one row per copy, every status but 在馆 is lent, an empty one too.
bool bookIsLent(int oneToOne, const QVariant &status, const QVariant &remaining, const QVariant &total)
{
    if (oneToOne == 1)
        return status.toString() != QStringLiteral("在馆");
    return remaining.toString().trimmed() != total.toString().trimmed();
}

namespace {
// The reader's four columns come first, then loanColumns in the order given. A single arg() call
// replaces all markers in one pass, so an inserted name is not itself searched for markers.
BoundSql loansOf(const QString &loanTable, const QStringList &loanColumns, qint64 bookId)
{
    QStringList select = { QStringLiteral("r.") + q(QStringLiteral("读者编号")),
                           QStringLiteral("r.") + q(QStringLiteral("读者姓名")),
                           QStringLiteral("r.") + q(QStringLiteral("读者类型")),
                           QStringLiteral("r.") + q(QStringLiteral("单位部门")) };
    for (const QString &c : loanColumns)
        select.append(QStringLiteral("l.") + q(c));
    return { QStringLiteral(
                 "SELECT %1 FROM %2 b JOIN %3 l ON b.%4 = l.%5 JOIN %6 r ON r.%7 = l.%8 WHERE b.%4 = ? "
                 "ORDER BY r.%7")
                 .arg(select.join(QStringLiteral(", ")), q(bookTable()), q(loanTable),
                      q(QStringLiteral("ID")), q(QStringLiteral("书籍索引")), q(QStringLiteral("读者资料")),
                      q(QStringLiteral("读者编号")), q(QStringLiteral("读者索引"))),
             { bookId } };
}
} // namespace

BoundSql openLoansOf(qint64 bookId)
{
    return loansOf(QStringLiteral("书籍借阅清单"),
                   { QStringLiteral("借阅日期"), QStringLiteral("应还日期"), QStringLiteral("已经续借"),
                     QStringLiteral("操作员") },
                   bookId);
}

BoundSql returnedLoansOf(qint64 bookId)
{
    return loansOf(QStringLiteral("书籍归还清单"),
                   { QStringLiteral("借阅日期"), QStringLiteral("归还日期"), QStringLiteral("借出天数"),
                     QStringLiteral("租金金额"), QStringLiteral("罚款金额"), QStringLiteral("操作员") },
                   bookId);
}

// NULL and text that is not a number both show as zero.
QString priceTotalText(const QVariant &price)
{
    bool ok = false;
    const double v = price.isNull() ? 0.0 : price.toString().toDouble(&ok);
    return formatNumber(ok ? v : 0.0, QStringLiteral("￥ #,##0.00"));
}

} // namespace catalogue
