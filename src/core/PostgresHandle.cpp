/*
 * Reaches below Qt's PostgreSQL driver to run statements directly through libpq, on the connection
 * the driver already holds. postgresHandle() takes that connection out of a QSqlDatabase, and
 * Libpq::get() gives the table of functions found in the loaded library. With both, execBound()
 * and firstColumnBound() hand a statement to runBound(), which turns the binds into text and the
 * question marks into numbered parameters; they then read the status and free the result.
 */
#include "core/PostgresHandle.h"

#include "platform/Module.h"

#include <QDate>
#include <QSqlDriver>
#include <QVariant>

#include <dlfcn.h>

#include <type_traits>

namespace Db {

namespace {

// From the copy Qt's driver loaded, which owns the connections; never loaded
// here. All of them or none.
bool fill(Libpq &l, QString *)
{
    // RTLD_NOLOAD gives a handle only when the library is already in the process, and that handle
    // counts as a reference, which is given back below when a function is missing.
    void *lib = dlopen("libpq.so.5", RTLD_NOW | RTLD_NOLOAD);
    bool ok = lib != nullptr;
    auto take = [&](auto &fn, const char *name) {
        fn = lib ? reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name)) : nullptr;
        ok = ok && fn;
    };
    take(l.exec, "PQexec");
    take(l.execParams, "PQexecParams");
    take(l.resultStatus, "PQresultStatus");
    take(l.clear, "PQclear");
    take(l.putCopyData, "PQputCopyData");
    take(l.putCopyEnd, "PQputCopyEnd");
    take(l.getResult, "PQgetResult");
    take(l.resultErrorField, "PQresultErrorField");
    take(l.errorMessage, "PQerrorMessage");
    take(l.transactionStatus, "PQtransactionStatus");
    take(l.status, "PQstatus");
    take(l.socket, "PQsocket");
    take(l.getCancel, "PQgetCancel");
    take(l.cancel, "PQcancel");
    take(l.freeCancel, "PQfreeCancel");
    take(l.ntuples, "PQntuples");
    take(l.getvalue, "PQgetvalue");
    // Kept open when they are all there: the library stays loaded with the driver anyway.
    if (!ok && lib)
        dlclose(lib);
    return ok;
}

} // namespace

const Libpq *Libpq::get()
{
    return platform::functionTable<Libpq, fill>(nullptr);
}

// Copies the text in one pass, numbering as it goes: a = ? AND b = '?' AND c = ? becomes a = $1
// AND b = '?' AND c = $2.
QString numberedPlaceholders(const QString &sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    int n = 0;
    QChar quote; // the quote character open, if any
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        const QChar next = i + 1 < sql.size() ? sql.at(i + 1) : QChar();
        if (!quote.isNull()) {
            out.append(c);
            if (c == quote)
                quote = QChar(); // a doubled quote closes and opens again
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            out.append(c);
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            const qsizetype stop = end < 0 ? sql.size() : end;
            out.append(QStringView(sql).mid(i, stop - i));
            // The loop adds one, so the next character read is the line break itself, or the text
            // has ended.
            i = stop - 1;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype stop = end < 0 ? sql.size() : end + 2;
            out.append(QStringView(sql).mid(i, stop - i));
            i = stop - 1;
        } else if (c == QLatin1Char('?')) {
            out.append(QLatin1Char('$') + QString::number(++n));
        } else {
            out.append(c);
        }
    }
    return out;
}

bool Libpq::bindsAsText(const QVariantList &binds)
{
    for (const QVariant &v : binds) {
        // A null goes through whatever its type, since it is sent without text.
        if (v.isNull())
            continue;
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::QString:
        case QMetaType::QDate:
            break;
        default:
            return false;
        }
    }
    return true;
}

// The caller must clear() a result it gets. One that is not null can still hold a server error, so
// its status has to be read.
pg_result *Libpq::runBound(pg_conn *conn, const QString &sql, const QVariantList &binds, QString *error) const
{
    if (!bindsAsText(binds)) {
        *error = QStringLiteral("a bound value cannot be sent as text");
        return nullptr;
    }
    QList<QByteArray> texts;
    for (const QVariant &v : binds) {
        if (v.isNull())
            texts.append(QByteArray());
        else if (v.typeId() == QMetaType::Bool)
            texts.append(v.toBool() ? "t" : "f");
        else if (v.typeId() == QMetaType::QDate)
            texts.append(v.toDate().toString(Qt::ISODate).toLatin1());
        else // numbers as their shortest exact text, as the driver writes them
            texts.append(v.toString().toUtf8());
    }
    // These point into texts, which must live until execParams() returns. A null pointer is SQL
    // NULL; the bind is tested, not its text, because an empty string must arrive as an empty
    // string.
    QList<const char *> values;
    for (qsizetype i = 0; i < texts.size(); ++i)
        values.append(binds.at(i).isNull() ? nullptr : texts.at(i).constData());
    const QByteArray text = numberedPlaceholders(sql).toUtf8();
    // No types are given, so the server infers them; null lengths and formats mean text, and the
    // last 0 asks for text back.
    pg_result *r = execParams(conn, text.constData(), int(values.size()), nullptr, values.constData(),
                              nullptr, nullptr, 0);
    if (!r)
        *error = QString::fromUtf8(errorMessage(conn)).trimmed();
    return r;
}

// Rows are no success here: a SELECT ends with TuplesOk and gives false.
bool Libpq::execBound(pg_conn *conn, const QString &sql, const QVariantList &binds, QString *error) const
{
    pg_result *r = runBound(conn, sql, binds, error);
    const bool ok = r && resultStatus(r) == CommandOk;
    if (r && !ok)
        *error = QString::fromUtf8(errorMessage(conn)).trimmed();
    if (r)
        clear(r);
    return ok;
}

std::optional<QStringList> Libpq::firstColumnBound(pg_conn *conn, const QString &sql,
                                                   const QVariantList &binds, QString *error) const
{
    pg_result *r = runBound(conn, sql, binds, error);
    if (!r)
        return std::nullopt;
    std::optional<QStringList> rows;
    // The list is made only now, so that no rows give an empty list and a failure gives nothing; a
    // NULL value comes out as empty text.
    if (resultStatus(r) == TuplesOk) {
        rows.emplace();
        for (int i = 0; i < ntuples(r); ++i)
            rows->append(QString::fromUtf8(getvalue(r, i, 0)));
    } else {
        *error = QString::fromUtf8(errorMessage(conn)).trimmed();
    }
    clear(r);
    return rows;
}

pg_conn *postgresHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The handle is recognised by its type name; the pointer inside is usable only as long as the
    // driver keeps the connection open.
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<pg_conn *const *>(handle.constData());
}

} // namespace Db
