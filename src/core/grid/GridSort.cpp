#include "core/grid/GridSort.h"

#include "core/Db.h"
#include "core/Dialect.h"
#include "core/PinyinCollation.h"
#include "core/PostgresHandle.h"
#include "core/SqliteHandle.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>

#include <sqlite3.h>

namespace GridSort {

namespace {

std::optional<QString> postgresCollation(const QSqlDatabase &db)
{
    // Made on first use where the server has ICU (databases made before the
    // schema made it); a user who may not create it still gets ICU's plain
    // zh order.
    if (PinyinCollation::ensure(db))
        return PinyinCollation::quotedName();
    const QString zh = QStringLiteral(R"("zh-x-icu")");
    if (PinyinCollation::existsOnPostgres(db, zh))
        return zh;
    return std::nullopt;
}

// SQLite keeps whatever it is given, so a column may hold text whatever its
// type, unless the schema's checks keep it to numbers (INTEGER, NUMERIC) or
// to ISO dates (DATE, DATETIME), whose byte order is the collator's order.
// An expression has no declared type and may hold text.
bool sqliteMayHoldText(const QSqlDatabase &db, const QString &sql, int field)
{
    sqlite3 *h = Db::sqliteHandle(db);
    sqlite3_stmt *statement = nullptr;
    if (!h || sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK
        || !statement) {
        sqlite3_finalize(statement);
        return true;
    }
    const char *declared
        = field < sqlite3_column_count(statement) ? sqlite3_column_decltype(statement, field) : nullptr;
    const QString type = QString::fromUtf8(declared).trimmed().toUpper();
    sqlite3_finalize(statement);
    const Dialect d = Dialect::of(db);
    return type.isEmpty()
        || !QStringList { d.integerType(), d.numberType(), d.dateType(), d.dateTimeType() }.contains(type);
}

} // namespace

std::optional<QString> pinyinCollation(const QSqlDatabase &db)
{
    if (Dialect::of(db).isSqlite())
        return PinyinCollation::ensure(db) ? std::optional(PinyinCollation::quotedName()) : std::nullopt;
    return postgresCollation(db);
}

std::optional<QString> orderBy(const QSqlDatabase &db, const QString &sql, const QStringList &fields,
                               int field, bool text, bool descending)
{
    if (field < 0 || field >= fields.size())
        return std::nullopt;
    const bool sqlite = Dialect::of(db).isSqlite();
    // Only text goes through the collation, so that an index of the column
    // can give the order (a collated term is not an index's order).
    const bool collate = sqlite ? sqliteMayHoldText(db, sql, field) : text;
    // The position where no collation follows, and on SQLite, which reads a
    // position through COLLATE (its driver gives names without their quote
    // characters). PostgreSQL takes a position followed by COLLATE for a
    // constant: text goes by its name there, which must be the result's only
    // field of that name.
    QString term;
    if (sqlite || !collate)
        term = QString::number(field + 1);
    else if (fields.count(fields.at(field)) == 1)
        term = QStringLiteral("tsg_rows.") + Dialect::quote(fields.at(field));
    else
        return std::nullopt;
    if (collate) {
        const std::optional<QString> collation = pinyinCollation(db);
        if (!collation)
            return std::nullopt;
        term += QStringLiteral(" COLLATE ") + *collation;
    }
    term += descending ? QStringLiteral(" DESC NULLS LAST") : QStringLiteral(" ASC NULLS FIRST");
    return term;
}

QString sortedSql(const QString &sql, const QString &orderBy)
{
    // The rows' own order, numbered before the sort, settles ties: the sort is
    // stable, and a chunk read from an offset meets the same order each time.
    return QStringLiteral(R"(SELECT * FROM (SELECT tsg_in.*, row_number() OVER () AS tsg_seq FROM (%1) tsg_in) tsg_rows
ORDER BY %2, tsg_rows.tsg_seq)")
        .arg(sql, orderBy);
}

QString firstRowsSql(const QString &sql, const QString &orderBy)
{
    // The result's own order would only settle ties, and PostgreSQL sorts a
    // sub-select by its ORDER BY even where the rows are sorted again.
    return QStringLiteral(R"(SELECT * FROM (%1) tsg_rows ORDER BY %2)").arg(withoutFinalOrder(sql), orderBy);
}

bool servedByIndex(const QSqlDatabase &db, const QString &sql, const QVariantList &binds)
{
    if (Dialect::of(db).isSqlite()) {
        QSqlQuery plan(db);
        plan.setForwardOnly(true);
        if (!plan.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql))
            return false;
        for (const QVariant &v : binds)
            plan.addBindValue(v);
        if (!plan.exec())
            return false;
        // A sort of the rows shows as a temporary B-tree for the whole
        // order; one for its right part only sorts the ties of the left.
        while (plan.next()) {
            if (plan.value(3).toString().startsWith(QLatin1String("USE TEMP B-TREE FOR ORDER BY")))
                return false;
        }
        return true;
    }
    // Qt's driver prepares what it runs with bound values, and EXPLAIN
    // cannot be prepared: the client library runs it, when no read of the
    // connection is still open.
    const Db::Libpq *pq = Db::Libpq::get();
    pg_conn *conn = Db::postgresHandle(db);
    if (!pq || !conn || pq->transactionStatus(conn) == Db::Libpq::TransactionActive
        || !Db::Libpq::bindsAsText(binds))
        return false;
    QString error;
    const std::optional<QStringList> plan
        = pq->firstColumnBound(conn, QStringLiteral("EXPLAIN ") + sql, binds, &error);
    if (!plan)
        return false;
    // A node that sorts every row it is given; an incremental sort orders
    // only the ties of an order read from an index.
    static const QRegularExpression sort(QStringLiteral(R"(^\s*(->\s+)?Sort\s)"));
    return std::none_of(plan->cbegin(), plan->cend(),
                        [](const QString &line) { return sort.match(line).hasMatch(); });
}

namespace {

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Where the quoted text (or name) that opens at `at` ends, past its
// closing quote; a doubled quote stays inside. -1 when it does not end.
qsizetype pastQuote(const QString &sql, qsizetype at)
{
    const QChar quote = sql.at(at);
    for (qsizetype i = at + 1; i < sql.size(); ++i) {
        if (sql.at(i) != quote)
            continue;
        if (i + 1 < sql.size() && sql.at(i + 1) == quote)
            ++i;
        else
            return i + 1;
    }
    return -1;
}

} // namespace

QString withoutFinalOrder(const QString &sql)
{
    // The statement's own clauses are those outside quotes, comments and brackets.
    int depth = 0;
    qsizetype orderAt = -1;
    bool pickedByOrder = false; // a LIMIT, OFFSET, FETCH or FOR after it
    QString previous;
    qsizetype previousAt = -1;
    for (qsizetype i = 0; i < sql.size();) {
        const QChar c = sql.at(i);
        const QChar next = i + 1 < sql.size() ? sql.at(i + 1) : QChar();
        if (c == u'\'' || c == u'"') {
            i = pastQuote(sql, i);
            if (i < 0)
                return sql;
        } else if (c == u'-' && next == u'-') {
            i = sql.indexOf(u'\n', i);
            if (i < 0)
                i = sql.size();
        } else if (c == u'/' && next == u'*') {
            i = sql.indexOf(u"*/", i + 2);
            if (i < 0)
                return sql;
            i += 2;
        } else if (c == u'$' || c == u'[' || c == u'`') {
            return sql; // quoting of other kinds: not read here
        } else if (isWordChar(c)) {
            qsizetype end = i;
            while (end < sql.size() && isWordChar(sql.at(end)))
                ++end;
            const QString word = sql.mid(i, end - i).toUpper();
            if (depth == 0) {
                if (word == u"BY" && previous == u"ORDER") {
                    orderAt = previousAt;
                    pickedByOrder = false;
                } else if (orderAt >= 0
                           && (word == u"LIMIT" || word == u"OFFSET" || word == u"FETCH" || word == u"FOR")) {
                    pickedByOrder = true;
                }
            }
            previous = word;
            previousAt = i;
            i = end;
            continue;
        } else {
            if (c == u'(')
                ++depth;
            else if (c == u')' && --depth < 0)
                return sql;
            ++i;
        }
        if (!c.isSpace())
            previous.clear();
    }
    if (depth != 0 || orderAt < 0 || pickedByOrder)
        return sql;
    // Blanks before it stay: a line comment there ends with its line.
    return sql.left(orderAt);
}

} // namespace GridSort
