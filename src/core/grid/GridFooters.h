#pragma once

#include "core/grid/GridColumn.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <future>
#include <memory>
#include <vector>

class StatementCancel;

// The footer line of a grid: fixed texts, the row count and the sums of
// columns over the whole result, from one aggregate statement over the
// query (amounts summed exactly), or from the rows themselves when every
// row is loaded. In the background mode the statement runs on a connection
// of its own, off this thread: the first rows show at once and the footers
// follow (ready); reading them waits for them.
class GridFooters : public QObject
{
    Q_OBJECT
public:
    // The aggregate's values: count(*), then each sum.
    struct Totals
    {
        QVector<QVariant> values;
        QString error;
    };

    // What the footers are worked out over.
    struct Source
    {
        QSqlDatabase db;
        QString sql;
        QVariantList binds;
        GridColumns columns;
        QVector<int> columnField; // column -> field index of the result, -1 when none
        QStringList fields;
        bool open = true; // a query not open has only the fixed texts
        // Every row of the result, when all are loaded; else nothing.
        const QVector<QVector<QVariant>> *allRows = nullptr;
    };

    explicit GridFooters(QObject *parent = nullptr);
    // Cancels the statements still running and waits for them: no worker
    // outlives its footers (nor the connection it cloned).
    ~GridFooters() override;

    void setBackground(bool on) { m_background = on; }
    bool background() const { return m_background; }
    // Where the text of an aggregate that failed goes.
    void setErrorSink(std::function<void(const QString &)> sink) { m_errorSink = std::move(sink); }

    // Blank footers of `columns` columns and a row count, for no query or
    // one that failed; an aggregate still running is dropped.
    void clear(int columns, qint64 rows);
    // Works the footers out again for an open query.
    void refresh(const Source &source);
    // Stops footers still being worked out, with their statement and its
    // connection; they stay blank until the next refresh. True when some were.
    bool stop();

    // A footer, waited for while it is being worked out.
    QString text(int column) const;
    // The footer as it stands: empty while it is being worked out.
    QString shown(int column) const;
    qint64 totalRows() const;
    bool pending() const { return m_pending.valid(); }
    // The aggregate statement of the last refresh; empty when none ran.
    QString statement() const { return m_statement; }
    // Rows the grid added or took away on its own (a new row, its cancel):
    // the count footers show them too.
    void countAdded(int rows);

signals:
    void ready();

private:
    // Sums over the rows at hand, typed as the database's sum() gives them;
    // false when a value is not a number the database would sum the same way.
    static bool sumRows(const Source &source, const QVector<int> &sumColumns, QVector<QVariant> *sums);
    void runHere(const Source &source, const QString &sql);
    void runInBackground(const Source &source, const QString &sql);
    void apply(const Totals &totals) const;
    void settle() const;
    // Stops the aggregates still running; their answers would be dropped.
    void cancelRunning();

    bool m_background = false;
    std::function<void(const QString &)> m_errorSink;
    GridColumns m_columns;
    mutable qint64 m_totalRows = 0;
    mutable QVector<QString> m_footers;
    QVector<int> m_sumColumns; // the columns of the aggregate's sums
    QString m_statement;
    mutable std::shared_future<Totals> m_pending;
    struct Running
    {
        std::shared_future<Totals> done;
        std::shared_ptr<StatementCancel> cancel;
    };
    QList<Running> m_running; // every aggregate not yet finished
    std::vector<std::future<void>> m_stopping; // cancels sent until their statement ends
    int m_generation = 0; // of the footers asked for last
};
