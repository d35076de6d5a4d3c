/*
 * Gives books, periodicals and readers their numbers from counters in the settings table, with a
 * set of columns for each kind. The stored value is the next one to use: getNum() only previews
 * it, while takeNumber() advances it and formats the value from before the advance. The two store
 * functions put the advance and the caller's insert into one transaction, so both are committed
 * together.
 */
#include "catalogue/BookNumbering.h"

#include "core/Dialect.h"
#include "core/Gbk.h"

#include <QSqlQuery>

namespace catalogue {

namespace {

const QString kSettingsTable = QStringLiteral("系统信息");

struct Settings {
    int width = 0;
    QString prefix;
    QString suffix;
    qint64 value = 0;
};

QString q(const QString &identifier)
{
    return Dialect::quote(identifier);
}

// A NULL width becomes 0, which means no padding, but a NULL or non-integer value throws, because
// no number can be made from it.
Settings readSettings(const QSqlDatabase &db, const NumberColumns &c)
{
    QSqlQuery query = Db::exec(db, QStringLiteral("SELECT %1, %2, %3, %4 FROM %5%6")
                                       .arg(q(c.width), q(c.prefix), q(c.suffix), q(c.value), q(kSettingsTable),
                                            Dialect::limitOffset(1)));
    if (!query.next())
        throw DbError(QStringLiteral("%1中没有记录！").arg(kSettingsTable));
    Settings s;
    s.width = query.value(0).isNull() ? 0 : query.value(0).toInt();
    s.prefix = query.value(1).toString();
    s.suffix = query.value(2).toString();
    const QVariant v = query.value(3);
    if (v.isNull())
        throw DbError(QStringLiteral("%1的%2为空！").arg(kSettingsTable, c.value));
    bool ok = false;
    s.value = v.toLongLong(&ok);
    if (!ok)
        throw DbError(QStringLiteral("%1的%2不是整数：%3").arg(kSettingsTable, c.value, v.toString()));
    return s;
}

} // namespace

// The values stand in the field order of NumberColumns: first the counter's columns, then the
// table and column that hold the finished numbers. A kind without a case here would get empty
// names.
NumberColumns numberColumns(NumberKind kind)
{
    switch (kind) {
    case NumberKind::Book:
        return {QStringLiteral("编号宽度"), QStringLiteral("前置字符"), QStringLiteral("后置字符"),
                QStringLiteral("编号值"), QStringLiteral("书籍资料"), QStringLiteral("书籍编号")};
    case NumberKind::Periodical:
        return {QStringLiteral("期刊编号宽度"), QStringLiteral("期刊前置字符"), QStringLiteral("期刊后置字符"),
                QStringLiteral("期刊编号值"), QStringLiteral("期刊资料"), QStringLiteral("期刊编号")};
    case NumberKind::Reader:
        return {QStringLiteral("读者编号宽度"), QStringLiteral("读者前置字符"), QStringLiteral("读者后置字符"),
                QStringLiteral("读者编号值"), QStringLiteral("读者资料"), QStringLiteral("读者编号")};
    }
    return {};
}

QString duplicateNumberMessage(NumberKind kind)
{
    return QStringLiteral("%1已经存在！请重新输入！").arg(numberColumns(kind).itemColumn);
}

// Being a DbError, it has to be caught ahead of a general DbError handler where the two are
// treated differently.
DuplicateNumberError::DuplicateNumberError(NumberKind kind, const QString &number)
    : DbError(duplicateNumberMessage(kind)), m_kind(kind), m_number(number)
{
}

int getNumLength(const QSqlDatabase &db, NumberKind kind)
{
    const NumberColumns c = numberColumns(kind);
    const QVariant v = Db::scalar(db, QStringLiteral("SELECT %1 FROM %2%3")
                                          .arg(q(c.width), q(kSettingsTable), Dialect::limitOffset(1)));
    return v.isNull() ? 0 : v.toInt();
}

// Nothing is reserved: two callers can be shown the same number until one of them stores an item.
QString getNum(const QSqlDatabase &db, NumberKind kind)
{
    const Settings s = readSettings(db, numberColumns(kind));
    return BookNumbering::formatNumber(s.width, s.prefix, s.suffix, s.value);
}

void incNum(const QSqlDatabase &db, NumberKind kind)
{
    const NumberColumns c = numberColumns(kind);
    Db::exec(db, QStringLiteral("UPDATE %1 SET %2 = %2 + 1").arg(q(kSettingsTable), q(c.value)));
}

// The width covers the whole number in GBK bytes, where a Chinese character takes two. Width 8,
// prefix TS, no suffix and value 42 leave room for four zeros: TS000042. A number already longer
// than the width is neither padded nor cut.
QString BookNumbering::formatNumber(int width, const QString &prefix, const QString &suffix, qint64 value)
{
    QString digits = QString::number(value);
    const int fixed = Gbk::byteLength(prefix) + Gbk::byteLength(suffix);
    if (fixed + digits.size() < width)
        digits.prepend(QString(width - fixed - int(digits.size()), QLatin1Char('0')));
    return prefix + digits + suffix;
}

// Letter case is ignored, so ts01 counts as taken when TS01 exists.
bool BookNumbering::numberExists(const QSqlDatabase &db, NumberKind kind, const QString &number)
{
    const NumberColumns c = numberColumns(kind);
    const Dialect d = Dialect::of(db);
    // lower(number) = lower(?) is what the schema's lower() index serves.
    return Db::scalar(db, QStringLiteral("SELECT 1 FROM %1 WHERE %2%3")
                              .arg(q(c.itemTable), d.equalsIgnoreCase(q(c.itemColumn)), Dialect::limitOffset(1)),
                      {number})
        .isValid();
}

QString BookNumbering::takeNumber(const QSqlDatabase &db, NumberKind kind)
{
    const NumberColumns c = numberColumns(kind);
    // Each pass consumes one value; a number some item already has (typed by
    // hand, or stored before the value was set back) is passed over.
    for (;;) {
        // The update comes before the read so that, inside a transaction, the row is locked until
        // the commit and two callers cannot get the same value. A counter at 57 becomes 58, and
        // the number is made from 57.
        if (Db::execCount(db, QStringLiteral("UPDATE %1 SET %2 = %2 + 1").arg(q(kSettingsTable), q(c.value))) < 1)
            throw DbError(QStringLiteral("%1中没有记录！").arg(kSettingsTable));
        const Settings s = readSettings(db, c);
        const QString number = formatNumber(s.width, s.prefix, s.suffix, s.value - 1);
        if (!numberExists(db, kind, number))
            return number;
    }
}

// The insert has to work on the same connection to be part of this transaction. If it throws, the
// commit is not reached.
QString BookNumbering::storeWithNumber(const QSqlDatabase &db, NumberKind kind, const InsertFn &insert)
{
    Db::Transaction t(db);
    const QString number = takeNumber(db, kind);
    insert(number);
    t.commit();
    return number;
}

// The counter moves on by one even when the typed number has nothing to do with it, so a value may
// be skipped.
void BookNumbering::storeWithTypedNumber(const QSqlDatabase &db, NumberKind kind, const QString &number,
                                         const InsertFn &insert)
{
    Db::Transaction t(db);
    // The advance comes first so that it takes the settings row's lock before
    // the check: two workstations storing the same typed number then run one
    // after the other and the second is refused here.
    incNum(db, kind);
    if (numberExists(db, kind, number))
        throw DuplicateNumberError(kind, number);
    insert(number);
    t.commit();
}

} // namespace catalogue
