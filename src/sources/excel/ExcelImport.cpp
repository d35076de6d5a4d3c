#include "sources/excel/ExcelImport.h"

#include "core/BulkInsert.h"
#include "core/Db.h"
#include "core/Dialect.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

namespace sources {

namespace {

enum class Kind { Text, Integer, Number, Date, DateTime, Bool, Blob };

Kind kindOf(const QString &declared)
{
    const QString t = declared.toLower();
    if (t.contains(QLatin1String("char")) || t.contains(QLatin1String("text"))
        || t.contains(QLatin1String("clob")) || t.isEmpty())
        return Kind::Text;
    if (t.contains(QLatin1String("int")))
        return Kind::Integer;
    if (t.contains(QLatin1String("bool")))
        return Kind::Bool;
    if (t.contains(QLatin1String("timestamp")) || t.contains(QLatin1String("datetime")))
        return Kind::DateTime;
    if (t.contains(QLatin1String("date")))
        return Kind::Date;
    if (t.contains(QLatin1String("blob")) || t.contains(QLatin1String("bytea")))
        return Kind::Blob;
    if (t.contains(QLatin1String("num")) || t.contains(QLatin1String("real"))
        || t.contains(QLatin1String("doub")) || t.contains(QLatin1String("float"))
        || t.contains(QLatin1String("dec")) || t.contains(QLatin1String("money")))
        return Kind::Number;
    return Kind::Text;
}

// The declared type of every column, in table order.
QList<QPair<QString, Kind>> columnKinds(const QSqlDatabase &db, const QString &table)
{
    const QString sql = Dialect::of(db).isSqlite()
        ? QStringLiteral(R"(SELECT name, type FROM pragma_table_info(?) ORDER BY cid)")
        : QStringLiteral(R"(
            SELECT column_name, data_type FROM information_schema.columns
            WHERE table_schema = current_schema() AND table_name = ?
            ORDER BY ordinal_position)");
    QList<QPair<QString, Kind>> out;
    QSqlQuery r = Db::exec(db, sql, { table });
    while (r.next())
        out.append({ r.value(0).toString(), kindOf(r.value(1).toString()) });
    return out;
}

// An Excel day number (days since 1899-12-30) as a date and time.
std::optional<QDateTime> fromSerial(const QString &text)
{
    bool ok = false;
    const double serial = text.toDouble(&ok);
    if (!ok || serial < 1 || serial > 2958465)
        return std::nullopt;
    const qint64 days = qint64(serial);
    const qint64 ms = qint64((serial - double(days)) * 86400000.0 + 0.5);
    return QDateTime(QDate(1899, 12, 30).addDays(days), QTime(0, 0)).addMSecs(ms);
}

// "yyyy-M-d" with "-", "/" or "." between the parts, read by hand: the
// format parser of QDateTime costs more than the rest of a row.
std::optional<QDate> plainDate(QStringView t)
{
    int parts[3] = { 0, 0, 0 };
    int part = 0;
    int digits = 0;
    for (const QChar c : t) {
        if (c.isDigit() && c.unicode() < 128) {
            parts[part] = parts[part] * 10 + (c.unicode() - '0');
            if (++digits > 4)
                return std::nullopt;
        } else if ((c == QLatin1Char('-') || c == QLatin1Char('/') || c == QLatin1Char('.')) && digits > 0
                   && part < 2) {
            ++part;
            digits = 0;
        } else {
            return std::nullopt;
        }
    }
    if (part != 2 || digits == 0)
        return std::nullopt;
    const QDate d(parts[0], parts[1], parts[2]);
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

std::optional<QDate> parseDate(const QString &t)
{
    if (const std::optional<QDate> d = plainDate(t))
        return d;
    for (const char *format : { "yyyy-MM-dd", "yyyy-M-d", "yyyy/M/d", "yyyy.M.d", "yyyy-MM-dd hh:mm:ss" }) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(format));
        if (dt.isValid())
            return dt.date();
        const QDate d = QDate::fromString(t, QLatin1String(format));
        if (d.isValid())
            return d;
    }
    if (const std::optional<QDateTime> s = fromSerial(t))
        return s->date();
    return std::nullopt;
}

std::optional<QDateTime> parseDateTime(const QString &t)
{
    for (const char *format :
         { "yyyy-MM-dd hh:mm:ss", "yyyy-M-d h:m:s", "yyyy/M/d h:m:s", "yyyy-MM-dd hh:mm" }) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(format));
        if (dt.isValid())
            return dt;
    }
    if (const std::optional<QDate> d = parseDate(t); d && !t.contains(QLatin1Char(':')) && !fromSerial(t))
        return QDateTime(*d, QTime(0, 0));
    return fromSerial(t);
}

struct Refused
{
    QString column;
    QString text;
};

QVariant convert(const QString &cell, Kind kind, const Dialect &dialect, const QString &column)
{
    if (kind == Kind::Text)
        return cell;
    const QString t = cell.trimmed();
    if (t.isEmpty())
        return QVariant();
    switch (kind) {
    case Kind::Integer: {
        bool ok = false;
        const qint64 v = t.toLongLong(&ok);
        if (ok)
            return v;
        break;
    }
    case Kind::Number: {
        bool ok = false;
        t.toDouble(&ok);
        if (ok)
            return t; // bound as its text: the column keeps the exact decimal
        break;
    }
    case Kind::Date:
        if (const std::optional<QDate> d = parseDate(t))
            return dialect.dateValue(*d);
        break;
    case Kind::DateTime:
        if (const std::optional<QDateTime> d = parseDateTime(t))
            return dialect.dateTimeValue(*d);
        break;
    case Kind::Bool: {
        const QString l = t.toLower();
        if (l == QLatin1String("1") || l == QLatin1String("true") || l == QStringLiteral("是"))
            return true;
        if (l == QLatin1String("0") || l == QLatin1String("false") || l == QStringLiteral("否"))
            return false;
        break;
    }
    case Kind::Blob:
    case Kind::Text:
        break;
    }
    throw Refused { column, cell };
}

constexpr int kRowsPerTransaction = 2000;

// A column of the table that a header names, and the header's cell.
struct Target
{
    QString name;
    Kind kind;
    int cell;
};

// The table's columns that the headers name (without regard to letter
// case), in table order; never the key "ID".
QList<Target> matchTargets(const QSqlDatabase &db, const QString &table, const QStringList &headers)
{
    QList<Target> targets;
    for (const auto &[name, kind] : columnKinds(db, table)) {
        const QString trimmed = name.trimmed();
        if (trimmed.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
            continue;
        for (int k = 0; k < headers.size(); ++k) {
            if (headers.at(k).compare(trimmed, Qt::CaseInsensitive) == 0) {
                targets.append({ name, kind, k });
                break;
            }
        }
    }
    return targets;
}

// The sheet's rows as they go into the table, a unit of rows at a time.
class SheetRows
{
public:
    SheetRows(const QSqlDatabase &db, const QString &table, const ExcelSheet &sheet,
              const QList<Target> &targets, const std::function<void(int)> &progress)
        : m_db(db), m_table(table), m_sheet(sheet), m_targets(targets), m_progress(progress),
          m_dialect(Dialect::of(db))
    {
        QStringList marks;
        for (const Target &t : targets) {
            m_columns.append(t.name);
            marks.append(QStringLiteral("?"));
        }
        QStringList names;
        for (const QString &c : std::as_const(m_columns))
            names.append(Dialect::quote(c));
        m_insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(Dialect::quote(table), names.join(QLatin1String(", ")),
                            marks.join(QLatin1String(", ")));
    }

    // Rows [from, to) in one transaction, many rows a statement; false,
    // with nothing of them stored, when any row failed.
    bool storeBulk(int from, int to) const
    {
        try {
            Db::Transaction tx(m_db);
            Db::BulkInsert bulk(m_db, m_table, m_columns);
            QVariantList values;
            values.reserve((to - from) * m_targets.size());
            for (int r = from; r < to; ++r) {
                report(r);
                appendValues(r, values);
            }
            if (!bulk.insert(values))
                throw DbError(bulk.lastError());
            tx.commit();
            return true;
        } catch (const Refused &) {
        } catch (const DbError &) { }
        return false;
    }

    // Rows [from, to) one statement each: every row before the first failing
    // one stays. Each pass is one transaction up to the row that failed in
    // the pass before, until the rest stores, so that a row that another
    // workstation's write makes fail on a later pass is not stored either.
    // The rows stored, and the row that failed (-1 for none) with why.
    int storeUpToFailure(int from, int to, int *failedAt, QString *failure) const
    {
        *failedAt = -1;
        int end = to;
        while (end > from) {
            QString why;
            const int at = storeRowByRow(from, end, &why);
            if (at < 0)
                break;
            *failedAt = at;
            *failure = why;
            end = at;
        }
        return end - from;
    }

private:
    // Rows [from, to) in one transaction; -1, or the row that failed (and
    // nothing of the unit is stored) with the failure in *failure.
    int storeRowByRow(int from, int to, QString *failure) const
    {
        int r = from;
        try {
            Db::Transaction tx(m_db);
            QSqlQuery insert(m_db);
            if (!insert.prepare(m_insert))
                throw Db::failure(m_db, insert.lastError());
            for (; r < to; ++r) {
                report(r);
                for (int i = 0; i < m_targets.size(); ++i)
                    insert.bindValue(i, value(r, m_targets.at(i)));
                if (!insert.exec())
                    throw Db::failure(m_db, insert.lastError());
            }
            tx.commit();
            return -1;
        } catch (const Refused &refused) {
            *failure = QStringLiteral("%1: %2").arg(refused.column, refused.text);
        } catch (const DbError &e) {
            *failure = e.message();
        }
        return r;
    }

    QVariant value(int row, const Target &t) const
    {
        return convert(m_sheet.cell(row, t.cell), t.kind, m_dialect, t.name);
    }
    void appendValues(int row, QVariantList &values) const
    {
        for (const Target &t : m_targets)
            values.append(value(row, t));
    }
    void report(int row) const
    {
        if (m_progress)
            m_progress(row + 1);
    }

    QSqlDatabase m_db;
    QString m_table;
    const ExcelSheet &m_sheet;
    const QList<Target> &m_targets;
    const std::function<void(int)> &m_progress;
    const Dialect m_dialect;
    QStringList m_columns;
    QString m_insert;
};

} // namespace

QStringList excelImportTables()
{
    return { QStringLiteral("书籍资料"), QStringLiteral("期刊资料"), QStringLiteral("读者资料"),
             QStringLiteral("书籍预编"), QStringLiteral("期刊目录") };
}

QStringList excelHeaders(const ExcelSheet &sheet)
{
    QStringList headers;
    for (int c = 0; c < sheet.columnCount; ++c)
        headers.append(sheet.cell(0, c).trimmed());
    return headers;
}

ExcelImportResult importExcelRows(const QSqlDatabase &db, const QString &table, const ExcelSheet &sheet,
                                  const std::function<void(int)> &progress)
{
    ExcelImportResult result;
    if (!excelImportTables().contains(table)) {
        result.failed = true;
        result.error = QStringLiteral("不能导入到%1！").arg(table);
        return result;
    }
    QList<Target> targets;
    try {
        targets = matchTargets(db, table, excelHeaders(sheet));
    } catch (const DbError &e) {
        result.failed = true;
        result.error = e.message();
        return result;
    }
    // A sheet that names none of the table's columns would store rows of
    // defaults only: most likely the wrong sheet or the wrong table.
    if (targets.isEmpty()) {
        result.failed = true;
        result.error
            = QStringLiteral("EXCEL表的列名与数据表%1的字段名没有一个相同，没有导入任何记录！").arg(table);
        return result;
    }

    // The fast way first; a unit that fails goes again row by row, which
    // finds the failing row.
    const SheetRows rows(db, table, sheet, targets, progress);
    for (int from = 1; from < sheet.lastRow(); from += kRowsPerTransaction) {
        const int to = std::min(sheet.lastRow(), from + kRowsPerTransaction);
        if (rows.storeBulk(from, to)) {
            result.stored += to - from;
            continue;
        }
        int failedAt = -1;
        QString failure;
        result.stored += rows.storeUpToFailure(from, to, &failedAt, &failure);
        if (failedAt >= 0) {
            result.failed = true;
            result.failedRow = failedAt + 1;
            result.error = failure;
            return result;
        }
    }
    return result;
}

} // namespace sources
