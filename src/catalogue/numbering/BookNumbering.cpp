/*
 * Hands out item numbers built from a prefix, a zero-padded counter and a suffix, all kept in a
 * settings row with separate columns for books, periodicals and readers. The counter holds the
 * next value to give out. NumberTaker advances it first, reads it back, and skips numbers that an
 * item already carries. storeWithNumber and storeWithTypedNumber wrap this and the caller's insert
 * in one transaction; code that uses NumberTaker directly needs a transaction of its own, so that
 * no other session moves the counter between the advance and the read.
 */
#include "catalogue/numbering/BookNumbering.h"

#include "core/Dialect.h"
#include "core/Gbk.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <optional>

namespace catalogue {

namespace {

// Used in the error messages only. The SQL texts below spell the table name out, so a rename has
// to change them as well.
const QString kSettingsTable = QStringLiteral("系统信息");

struct Settings
{
    // The total width in GBK bytes, prefix and suffix included, not the count of digits.
    int width = 0;
    QString prefix;
    QString suffix;
    qint64 value = 0;
};

// The GBK bytes of a number's prefix and suffix, which its width includes.
int fixedWidth(const QString &prefix, const QString &suffix)
{
    return Gbk::byteLength(prefix) + Gbk::byteLength(suffix);
}

// The value padded with zeros to `digits` digits, between prefix and suffix.
QString withDigits(int digits, const QString &prefix, const QString &suffix, qint64 value)
{
    // A value is padded but never cut: with 4 digits, 37 becomes "0037" and 12345 stays "12345". A
    // zero or negative digit count adds no padding.
    QString text = QString::number(value);
    if (text.size() < digits)
        text.prepend(QString(digits - int(text.size()), QLatin1Char('0')));
    return prefix + text + suffix;
}

// settingsOf reads the results by position, so the order of these four columns must match it.
QString settingsSql(const NumberColumns &c)
{
    return QStringLiteral(R"(SELECT %1, %2, %3, %4 FROM "系统信息" LIMIT 1)")
        .arg(Dialect::quote(c.width), Dialect::quote(c.prefix), Dialect::quote(c.suffix),
             Dialect::quote(c.value));
}

// The settings from a query of settingsSql that has run.
Settings settingsOf(QSqlQuery &query, const NumberColumns &c)
{
    if (!query.next())
        throw DbError(QStringLiteral("%1中没有记录！").arg(kSettingsTable));
    Settings s;
    // A missing width only means no padding, but a missing counter value is an error, because no
    // number can be formed without it.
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

Settings readSettings(const QSqlDatabase &db, const NumberColumns &c)
{
    QSqlQuery query = Db::exec(db, settingsSql(c));
    return settingsOf(query, c);
}

QString errorText(const QSqlError &e)
{
    // The database's own message is preferred; Qt's combined text serves when the driver gives
    // none.
    const QString t = e.databaseText().trimmed();
    return t.isEmpty() ? e.text().trimmed() : t;
}

QSqlQuery prepared(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    // Has to be set before the statement runs. Results can then only be walked with next(), which
    // is all the callers do.
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw DbError(errorText(query.lastError()));
    return query;
}

void run(QSqlQuery &query)
{
    if (!query.exec())
        throw DbError(errorText(query.lastError()));
}

QString existsSql(const QSqlDatabase &db, const NumberColumns &c)
{
    // lower(number) = lower(?) is what the schema's lower() index serves.
    return QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1")
        .arg(Dialect::quote(c.itemTable), Dialect::of(db).equalsIgnoreCase(Dialect::quote(c.itemColumn)));
}

} // namespace

NumberColumns numberColumns(NumberKind kind)
{
    // There is no default label, so a compiler can warn when a new kind has no case here. The
    // braces fill the members by position.
    switch (kind) {
    case NumberKind::Book:
        return { QStringLiteral("编号宽度"), QStringLiteral("前置字符"), QStringLiteral("后置字符"),
                 QStringLiteral("编号值"),   QStringLiteral("书籍资料"), QStringLiteral("书籍编号") };
    case NumberKind::Periodical:
        return { QStringLiteral("期刊编号宽度"), QStringLiteral("期刊前置字符"),
                 QStringLiteral("期刊后置字符"), QStringLiteral("期刊编号值"),
                 QStringLiteral("期刊资料"),     QStringLiteral("期刊编号") };
    case NumberKind::Reader:
        return { QStringLiteral("读者编号宽度"), QStringLiteral("读者前置字符"),
                 QStringLiteral("读者后置字符"), QStringLiteral("读者编号值"),
                 QStringLiteral("读者资料"),     QStringLiteral("读者编号") };
    }
    return {};
}

QString duplicateNumberMessage(NumberKind kind)
{
    return QStringLiteral("%1已经存在！请重新输入！").arg(numberColumns(kind).itemColumn);
}

DuplicateNumberError::DuplicateNumberError(NumberKind kind, const QString &number)
    : DbError(duplicateNumberMessage(kind)), m_kind(kind), m_number(number)
{ }

int getNumLength(const QSqlDatabase &db, NumberKind kind)
{
    const NumberColumns c = numberColumns(kind);
    const QVariant v
        = Db::scalar(db, QStringLiteral(R"(SELECT %1 FROM "系统信息" LIMIT 1)").arg(Dialect::quote(c.width)));
    return v.isNull() ? 0 : v.toInt();
}

// A preview only: the counter does not move and the number is not checked against the items, so
// two callers can see the same one. takeNumber is what claims a number.
QString getNum(const QSqlDatabase &db, NumberKind kind)
{
    const Settings s = readSettings(db, numberColumns(kind));
    return BookNumbering::formatNumber(s.width, s.prefix, s.suffix, s.value);
}

void incNum(const QSqlDatabase &db, NumberKind kind)
{
    const NumberColumns c = numberColumns(kind);
    // There is no WHERE: the table is treated as holding a single row, as the LIMIT 1 reads do.
    Db::exec(db, QStringLiteral(R"(UPDATE "系统信息" SET %1 = %1 + 1)").arg(Dialect::quote(c.value)));
}

QString BookNumbering::formatNumber(int width, const QString &prefix, const QString &suffix, qint64 value)
{
    // For width 8, prefix "TS" and no suffix, 8 - 2 leaves 6 digits and 37 gives "TS000037". A
    // single Chinese character as prefix also takes 2 bytes in GBK.
    return withDigits(width - fixedWidth(prefix, suffix), prefix, suffix, value);
}

bool BookNumbering::numberExists(const QSqlDatabase &db, NumberKind kind, const QString &number)
{
    return Db::scalar(db, existsSql(db, numberColumns(kind)), { number }).isValid();
}

QString BookNumbering::takeNumber(const QSqlDatabase &db, NumberKind kind)
{
    // Prepares its statements anew on each call; for many numbers keep one NumberTaker, which
    // reuses them.
    return NumberTaker(db, kind).take();
}

struct NumberTaker::Statements
{
    NumberColumns columns;
    // The name is kept instead of a handle; take(count) looks the connection up again when it has
    // to prepare more statements.
    QString connection;
    QSqlQuery advance;
    QSqlQuery settings;
    QSqlQuery exists;
    std::optional<QSqlQuery> advanceBy; // prepared on first use, as the taken queries
    QHash<int, QSqlQuery> taken; // the check of numbers in use (one, key 0)
};

NumberTaker::NumberTaker(const QSqlDatabase &db, NumberKind kind)
{
    const NumberColumns c = numberColumns(kind);
    // The initializers follow the member order of Statements, so a new member needs its place here
    // too.
    m_statements.reset(new Statements {
        c,
        db.connectionName(),
        prepared(db, QStringLiteral(R"(UPDATE "系统信息" SET %1 = %1 + 1)").arg(Dialect::quote(c.value))),
        prepared(db, settingsSql(c)),
        prepared(db, existsSql(db, c)),
        std::nullopt,
        {} });
}

// Defined here because Statements is incomplete in the header and its deletion needs the full
// type.
NumberTaker::~NumberTaker() = default;

QString NumberTaker::take()
{
    Statements &s = *m_statements;
    // Each pass consumes one value; a number some item already has (typed by
    // hand, or stored before the value was set back) is passed over.
    for (;;) {
        // Writing before reading makes the update take the row's lock, so inside a transaction a
        // second session waits here and cannot read the same value.
        run(s.advance);
        if (s.advance.numRowsAffected() < 1)
            throw DbError(QStringLiteral("%1中没有记录！").arg(kSettingsTable));
        run(s.settings);
        const Settings settings = settingsOf(s.settings, s.columns);
        // Ends the result so that the statement does not stay active while it waits for the next
        // pass.
        s.settings.finish();
        // The counter has already moved on, so the value claimed is one less: 41 is advanced to 42
        // and 41 is used.
        const QString number = BookNumbering::formatNumber(settings.width, settings.prefix, settings.suffix,
                                                           settings.value - 1);
        s.exists.bindValue(0, number);
        run(s.exists);
        const bool taken = s.exists.next();
        s.exists.finish();
        if (!taken)
            return number;
    }
}

// Claims a whole block per pass. For count 3 and counter 41 the counter goes to 44 and the
// candidates are 41, 42 and 43; if 42 is in use, the next pass asks for one more and tries 44. The
// numbers come back in ascending order of value. A count of zero or less returns an empty list and
// leaves the counter alone.
QStringList NumberTaker::take(int count)
{
    Statements &s = *m_statements;
    // The false keeps the look-up from opening a closed connection.
    const QSqlDatabase db = QSqlDatabase::database(s.connection, false);
    QStringList numbers;
    while (numbers.size() < count) {
        const int want = count - int(numbers.size());
        if (!s.advanceBy)
            s.advanceBy = prepared(
                db,
                QStringLiteral(R"(UPDATE "系统信息" SET %1 = %1 + ?)").arg(Dialect::quote(s.columns.value)));
        QSqlQuery &advance = *s.advanceBy;
        advance.bindValue(0, want);
        run(advance);
        if (advance.numRowsAffected() < 1)
            throw DbError(QStringLiteral("%1中没有记录！").arg(kSettingsTable));
        run(s.settings);
        const Settings settings = settingsOf(s.settings, s.columns);
        s.settings.finish();
        // The candidates, and which of them items already carry, compared as
        // the look-ups compare: all of them bound as one JSON array.
        QStringList candidates;
        QJsonArray bound;
        const int digits = settings.width - fixedWidth(settings.prefix, settings.suffix);
        for (int i = 0; i < want; ++i) {
            candidates.append(withDigits(digits, settings.prefix, settings.suffix, settings.value - want + i));
            bound.append(candidates.last());
        }
        // Each row returned is the zero-based index of a candidate in use. PostgreSQL's ordinality
        // starts at 1, hence the - 1, while the key from json_each already starts at 0.
        auto sql = [&] {
            const bool postgres = Dialect::of(db).isPostgres();
            return QStringLiteral("SELECT %1 FROM %2 WHERE EXISTS (SELECT 1 FROM %3 WHERE %4)")
                .arg(postgres ? QStringLiteral("c.k - 1") : QStringLiteral("c.key"),
                     postgres ? QStringLiteral(
                         "json_array_elements_text(CAST(? AS json)) WITH ORDINALITY AS c(n, k)")
                              : QStringLiteral("json_each(?) c"),
                     Dialect::quote(s.columns.itemTable),
                     Dialect::of(db).equalsIgnoreCase(Dialect::quote(s.columns.itemColumn),
                                                      postgres ? QStringLiteral("c.n")
                                                               : QStringLiteral("c.value")));
        };
        // PostgreSQL keeps one plan for a statement run again and again, made
        // while the table was small: during a large import that plan scans the
        // whole table for every block. There each block is planned afresh.
        std::optional<QSqlQuery> fresh;
        if (Dialect::of(db).isPostgres())
            fresh.emplace(prepared(db, sql()));
        // Elsewhere the check is prepared once and reused for blocks of any size, because the
        // whole block is a single bound value.
        auto it = fresh ? s.taken.end() : s.taken.find(0);
        if (!fresh && it == s.taken.end())
            it = s.taken.insert(0, prepared(db, sql()));
        QSqlQuery &taken = fresh ? *fresh : *it;
        taken.bindValue(0, QString::fromUtf8(QJsonDocument(bound).toJson(QJsonDocument::Compact)));
        run(taken);
        QList<bool> skip(want, false);
        while (taken.next())
            skip[taken.value(0).toInt()] = true;
        taken.finish();
        for (int i = 0; i < want; ++i) {
            if (!skip[i])
                numbers.append(candidates[i]);
        }
    }
    return numbers;
}

// The commit is reached only when insert returns, so insert must report a failure by throwing; its
// result is not looked at.
QString BookNumbering::storeWithNumber(const QSqlDatabase &db, NumberKind kind, const InsertFn &insert)
{
    Db::Transaction t(db);
    const QString number = takeNumber(db, kind);
    insert(number);
    t.commit();
    return number;
}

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
