/*
 * Works out the texts under a grid's columns and its row count. refresh() gets the count and sums
 * by adding up loaded rows, by a statement in the calling thread, or by one on a pool thread; all
 * three ways end in apply(). A background answer waits in m_pending until settle() takes it,
 * called by the queued notice or by a reader that needs the value sooner. refresh(), clear() and
 * stop() raise m_generation, which makes notices for earlier statements fall away.
 */
#include "core/grid/GridFooters.h"

#include "core/Db.h"
#include "core/Dialect.h"
#include "core/Money.h"
#include "core/grid/GridCellText.h"
#include "core/grid/GridSort.h"
#include "core/grid/NumberFormat.h"
#include "core/grid/StatementCancel.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThreadPool>

#include <atomic>
#include <chrono>

namespace {

QString queryError(const QSqlQuery &q)
{
    const QSqlError e = q.lastError();
    return e.databaseText().trimmed().isEmpty() ? e.text() : e.databaseText().trimmed();
}

// One aggregate statement on a connection of its own, made and dropped in
// the calling thread (a worker's).
GridFooters::Totals aggregateOn(const QString &connection, const QString &sql, const QVariantList &binds,
                                StatementCancel &cancel)
{
    // Several workers may be here at once, so the counter is atomic and each clone gets its own
    // name: tsg_footers_1, then tsg_footers_2.
    static std::atomic<int> serial { 0 };
    const QString name = QStringLiteral("tsg_footers_%1").arg(++serial);
    GridFooters::Totals totals;
    {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(connection, name);
        if (!db.open()) {
            totals.error = db.lastError().text();
        } else if (cancel.begin(db)) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            bool ok = q.prepare(sql);
            if (ok) {
                for (const QVariant &v : binds)
                    q.addBindValue(v);
                ok = q.exec();
            }
            if (ok && q.next()) {
                for (int i = 0; i < q.record().count(); ++i)
                    totals.values.append(q.value(i));
            } else if (!ok) {
                totals.error = queryError(q);
            }
            q.finish();
            cancel.end();
        }
        db.close();
    }
    // db and q went out of scope with the block above; removeDatabase() needs every handle on the
    // connection gone first.
    QSqlDatabase::removeDatabase(name);
    return totals;
}

} // namespace

GridFooters::GridFooters(QObject *parent) : QObject(parent) { }

namespace {

// A cancel that reached the server before the statement did is missed
// there: it is sent again until the statement ends.
void cancelUntilDone(const std::shared_future<GridFooters::Totals> &done, StatementCancel &cancel)
{
    cancel.cancel();
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        cancel.cancel();
}

} // namespace

GridFooters::~GridFooters()
{
    // Every statement is asked to stop before the first wait, so they wind down side by side.
    // Cancels held in m_stopping are waited for as that member is destroyed, since futures of
    // std::async block then.
    cancelRunning();
    for (const Running &r : std::as_const(m_running))
        cancelUntilDone(r.done, *r.cancel);
}

void GridFooters::cancelRunning()
{
    // Entries stay in the list, because a cancelled statement still has a worker to wait for.
    for (const Running &r : std::as_const(m_running))
        r.cancel->cancel();
}

bool GridFooters::stop()
{
    if (!m_pending.valid())
        return false;
    ++m_generation;
    m_pending = {};
    // Only finished futures are erased: destroying an unfinished one from std::async would block
    // here.
    std::erase_if(m_stopping, [](const std::future<void> &f) {
        return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    // Sent from a thread of its own: nobody waits for the statement to end.
    for (const Running &r : std::as_const(m_running)) {
        r.cancel->cancel();
        // The lambda holds a copy of r, so the future and the StatementCancel outlive the clearing
        // of m_running below.
        m_stopping.push_back(std::async(std::launch::async, [r] { cancelUntilDone(r.done, *r.cancel); }));
    }
    m_running.clear();
    return true;
}

void GridFooters::clear(int columns, qint64 rows)
{
    // The higher number makes the earlier answer's queued notice return early, and with m_pending
    // empty no reader waits for it.
    ++m_generation;
    m_pending = {};
    cancelRunning();
    m_footers = QVector<QString>(columns);
    m_totalRows = rows;
}

void GridFooters::refresh(const Source &source)
{
    ++m_generation;
    m_pending = {};
    cancelRunning();
    m_columns = source.columns;
    m_footers = QVector<QString>(m_columns.size());
    // count(*) comes first, so sum i is read back at position i + 1. With sums on columns 2 and 5
    // the answer is count, sum, sum and m_sumColumns is {2, 5}; apply() relies on the two orders
    // matching.
    QStringList parts { QStringLiteral("count(*)") };
    m_sumColumns.clear();
    m_statement.clear();
    for (int c = 0; c < m_columns.size(); ++c) {
        const GridColumn &col = m_columns.at(c);
        if (col.footer == GridColumn::Footer::Text)
            m_footers[c] = col.footerText;
        const int field = source.columnField.at(c);
        if (col.footer != GridColumn::Footer::Sum || field < 0)
            continue;
        const QString value = QStringLiteral("tsg_rows.") + Dialect::quote(source.fields.at(field));
        // SQLite keeps amounts as doubles: their sum is taken in whole
        // ten-thousandths, which add up exactly.
        if (isAmountFormat(col.format) && Dialect::of(source.db).isSqlite())
            parts.append(QStringLiteral(R"(sum(round(%1 * %2)) / %2.0)").arg(value).arg(Money::UnitsPerYuan));
        else
            parts.append(QStringLiteral(R"(sum(%1))").arg(value));
        m_sumColumns.append(c);
    }
    if (!source.open)
        return;
    QVector<QVariant> sums;
    // When sumRows() meets a value it cannot add, the statement below does the work although the
    // rows are loaded.
    if (source.allRows && sumRows(source, m_sumColumns, &sums)) {
        sums.prepend(qint64(source.allRows->size()));
        apply({ sums, QString() });
        return;
    }
    // Over the rows without their order: sorting them first kept SQLite from
    // folding the window's select into the aggregate (a look-up a row through
    // the order's index) and had PostgreSQL sort every joined row. Folded in,
    // the columns no sum names are never read.
    m_statement = QStringLiteral(R"(SELECT %1 FROM (%2) tsg_rows)")
                      .arg(parts.join(u", "), GridSort::withoutFinalOrder(source.sql));
    if (m_background)
        runInBackground(source, m_statement);
    else
        runHere(source, m_statement);
}

void GridFooters::runHere(const Source &source, const QString &sql)
{
    Totals totals;
    try {
        QSqlQuery q = Db::exec(source.db, sql, source.binds);
        if (q.next()) {
            for (int i = 0; i < q.record().count(); ++i)
                totals.values.append(q.value(i));
        }
    } catch (const DbError &e) {
        totals.error = e.message();
    }
    apply(totals);
}

void GridFooters::runInBackground(const Source &source, const QString &sql)
{
    // The count stays unknown until the answer comes; the footer shows
    // nothing meanwhile.
    m_totalRows = -1;
    auto cancel = std::make_shared<StatementCancel>();
    // A std::packaged_task can only be moved; the shared_ptr lets the pool's lambda be copied with
    // it. The task copies the SQL and values because source may be gone when it runs, and takes
    // the connection's name because a QSqlDatabase must be used in the thread that created it.
    auto task = std::make_shared<std::packaged_task<Totals()>>(
        [connection = source.db.connectionName(), sql, binds = source.binds, cancel] {
            return aggregateOn(connection, sql, binds, *cancel);
        });
    m_pending = task->get_future().share();
    m_running.removeIf([](const Running &r) {
        return r.done.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    m_running.append({ m_pending, cancel });
    const int generation = m_generation;
    // The answer is handed to the main thread, where the footers may be gone.
    QThreadPool::globalInstance()->start([task, generation, guard = QPointer<GridFooters>(this)] {
        (*task)();
        QMetaObject::invokeMethod(
            qApp,
            [guard, generation] {
                // Nothing is left to do when the footers are gone, when a newer refresh(), clear()
                // or stop() came in between, or when a reader has already settled this answer;
                // ready() is not sent then.
                if (!guard || generation != guard->m_generation || !guard->m_pending.valid())
                    return;
                guard->settle();
                emit guard->ready();
            },
            Qt::QueuedConnection);
    });
}

void GridFooters::countAdded(int rows)
{
    // A pending answer is taken first; applied later, it would overwrite the total and lose these
    // rows. With 120 counted and rows = -1, the count footers then show 119.
    settle();
    m_totalRows += rows;
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_columns.at(c).footer == GridColumn::Footer::Count)
            m_footers[c] = QString::number(m_totalRows);
    }
}

void GridFooters::settle() const
{
    if (!m_pending.valid())
        return;
    // Blocks until the worker is done. m_pending is emptied before apply() runs, so an error sink
    // that asks for a footer does not settle a second time.
    const Totals totals = m_pending.get();
    m_pending = {};
    apply(totals);
}

void GridFooters::apply(const Totals &totals) const
{
    if (!totals.error.isEmpty() && m_errorSink)
        m_errorSink(totals.error);
    if (!totals.values.isEmpty()) {
        m_totalRows = totals.values.at(0).toLongLong();
        for (int i = 0; i < m_sumColumns.size() && i + 1 < totals.values.size(); ++i) {
            const QVariant &v = totals.values.at(i + 1);
            const GridColumn &shown = m_columns.at(m_sumColumns.at(i));
            // A NULL sum leaves the footer blank, unless the column has zeroSum and shows a zero.
            if (!v.isNull())
                m_footers[m_sumColumns.at(i)] = GridCellText::display(v, shown);
            else if (shown.zeroSum)
                m_footers[m_sumColumns.at(i)] = GridCellText::display(QVariant(0.0), shown);
        }
    }
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_columns.at(c).footer == GridColumn::Footer::Count)
            m_footers[c] = QString::number(m_totalRows);
    }
}

bool GridFooters::sumRows(const Source &source, const QVector<int> &sumColumns, QVector<QVariant> *sums)
{
    // Whole numbers stay whole, NULL when every value is NULL. A text value
    // is left to the database, which reads it its own way.
    sums->clear();
    // Integers are added up in whole, fractions twice: as doubles in real and as Money in exact.
    // The column's format decides at the end which of the two counts.
    for (int c : sumColumns) {
        const int field = source.columnField.at(c);
        const bool amount = isAmountFormat(source.columns.at(c).format);
        qlonglong whole = 0;
        double real = 0;
        Money exact;
        bool any = false;
        bool fractional = false;
        for (const QVector<QVariant> &row : *source.allRows) {
            const QVariant &v = row.at(field);
            if (v.isNull())
                continue;
            any = true;
            switch (v.metaType().id()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
                if (qAddOverflow(whole, v.toLongLong(), &whole))
                    return false;
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                fractional = true;
                real += v.toDouble();
                exact = exact + Money::fromVariant(v);
                break;
            default:
                return false;
            }
        }
        // Integers met in an amount column went into whole only, so they join the exact total
        // here.
        if (amount && fractional)
            exact = exact + Money::yuan(whole);
        // In a plain column 3, 0.5 and 0.25 give whole = 3 and real = 0.75, so 3.75 as a double; 2
        // and 3 give the integer 5. No rows at all give NULL too.
        sums->append(!any                  ? QVariant()
                         : !fractional     ? QVariant(whole)
                         : amount          ? QVariant(exact.toString())
                                           : QVariant(real + double(whole)));
    }
    return true;
}

QString GridFooters::text(int column) const
{
    settle();
    return shown(column);
}

QString GridFooters::shown(int column) const
{
    return column >= 0 && column < m_footers.size() ? m_footers.at(column) : QString();
}

qint64 GridFooters::totalRows() const
{
    // Without this a background refresh still running would give the -1 set in runInBackground().
    settle();
    return m_totalRows;
}
