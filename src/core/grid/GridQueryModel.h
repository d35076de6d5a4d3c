#pragma once

#include "core/grid/GridCellText.h"
#include "core/grid/GridColumn.h"
#include "core/grid/GridEdits.h"

#include <QAbstractTableModel>
#include <QCollator>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

#include <optional>

class GridFooters;
class GridHeldRows;

// The rows of one query (SQL text with bound values on a connection), fetched
// lazily in chunks, shown through a column collection. A sort orders the
// whole result in the database and shows it again from its first row; in the
// background mode its first page comes from the top rows alone and the rest
// from the sorted result held whole behind it (GridHeldRows), as the view
// asks for them, without the view waiting.
class GridQueryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit GridQueryModel(QObject *parent = nullptr);
    ~GridQueryModel() override;

    // Runs the query and loads its first chunk; false (and lastError) when it fails.
    bool setQuery(const QSqlDatabase &db, const QString &sql, const QVariantList &binds = {});
    void clear();
    bool isOpen() const { return m_open; }
    QString lastError() const { return m_error; }
    QSqlDatabase database() const { return m_db; }
    QString sql() const { return m_sql; }
    // The whole result in the order shown (the sort included), without limits.
    QString orderedSql() const;
    QVariantList binds() const { return m_binds; }
    // Field names of the result, in result order.
    QStringList fieldNames() const { return m_fields; }
    int fieldIndex(const QString &field) const;

    // The column collection; no collection shows every field after a row number.
    void setColumns(const GridColumns &columns);
    GridColumns columns() const { return m_columns; }
    // Takes the widths and visibility the view holds, without a reset.
    void keepGeometry(const GridColumns &columns);
    const GridColumn &column(int c) const { return m_columns.at(c); }

    void setOddRowTint(bool on);
    void setLentTint(bool on);
    // The copies-in-library field whose 0 tints a row as lent.
    void setStockField(const QString &field);
    bool oddRowTint() const { return m_oddTint; }
    bool lentTint() const { return m_lentTint; }

    // Marks: the 选中 column becomes a check box that writes through to the table.
    void setMarkTarget(const QString &table, const QString &keyField);
    bool setMarked(int row, bool marked);
    bool isMarked(int row) const;

    // In-place editing of some fields. Typed values stay in their row until
    // the window has written it and calls acceptEdits(); cancelEdits() puts
    // the row back as it was and drops a row that appendRow() added. One row
    // is edited at a time: a value for another row is refused until then.
    void setEditableFields(const QStringList &fields) { m_edits.setEditableFields(fields); }
    bool isEditable(const QString &field) const { return m_edits.isEditable(field); }
    int editingRow() const; // view row, -1 when nothing is pending
    bool editingIsNew() const { return m_edits.isNew(); }
    // The fields typed into the editing row, with their new values.
    QVariantMap pendingValues() const;
    // Appends a new row with these values (the rest fetched first); it is the
    // editing row from then on. Returns its view row.
    int appendRow(const QVariantMap &values);
    // Sets a loaded cell without counting it as an edit (a key read back).
    void setStoredValue(int row, const QString &field, const QVariant &value);
    void acceptEdits() { m_edits.accept(); }
    void cancelEdits();

    // Loaded rows in view order.
    int loadedRows() const { return m_order.size(); }
    bool allFetched() const { return m_atEnd; }
    void fetchAll();
    void setChunkSize(int first, int next);
    QVariant value(int row, const QString &field) const;
    QVariant value(int row, int fieldIndex) const;
    // The cell as the grid shows it.
    QString cellText(int row, int column) const;
    static QString displayText(const QVariant &value, const GridColumn &column)
    {
        return GridCellText::display(value, column);
    }
    static bool isNumeric(const QVariant &value) { return GridCellText::isNumeric(value); }

    // Orders the whole result by the column's field and loads it again from
    // its first row. False, with the rows as they were, for a column without
    // a field, while a row has edits pending, or when the sort fails.
    bool sortBy(int column, Qt::SortOrder order);
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // The footer: counts and sums over the whole result (SQL aggregates).
    // Reading them waits for footers still being worked out.
    QString footerText(int column) const;
    qint64 totalRows() const;
    // The footer as it stands: empty while it is being worked out. While a
    // sorted result is being held, the first visible column without a
    // footer says so.
    QString shownFooter(int column) const;
    // Whether a sorted result is being held: its order is one that no index
    // gives, and the rows after the first page wait for the whole sort.
    bool holdingRows() const;
    bool footersPending() const;
    // Footers of a result too large to read whole are worked out by one
    // aggregate statement on a connection of their own, off this thread: the
    // first rows show at once and the footers follow (footersReady). A sorted
    // result is held whole on a connection of its own too, and its later
    // chunks are read from there. For read-only windows on a database other
    // connections can read.
    void setFootersInBackground(bool on);
    void refreshFooters();
    // While no one looks at the rows (their window closed), lets go of what
    // the result holds beside the main connection: the held sorted rows or
    // the sort still running for them, and footers still being worked out,
    // each with its own connection. The rows loaded stay; resume() takes up
    // what was let go.
    void release();
    void resume();

    static const QColor &oddRowColor();
    static const QColor &firstColumnColor();
    static const QColor &lentColor();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    void fetchFailed(const QString &error);
    void footersReady();
    // A sorted result began or ended being held.
    void heldStateChanged();
    void rowEdited(int row);

private:
    using Row = QVector<QVariant>;

    // Up to `count` rows of the statement from row `from` on; nothing, with
    // the error kept, when it fails. The first read takes the field names.
    std::optional<QVector<Row>> readRows(const QString &sql, int from, int count);
    // Appends a read's rows; the result ends when fewer came than asked.
    void appendRows(QVector<Row> rows, int asked);
    bool fetchChunk(int count);
    // The next chunk from an offset, announced to the view.
    void fetchFromOffset();
    int nextChunkSize() const;
    // A sort's first page from the top rows by the sorted field alone.
    bool fetchFirstRows(int field);
    // Whether two rows loaded next to each other hold the same value there.
    bool tiesAmongLoaded(int field) const;
    // Asks the held result for the rows from `from` on to `count` rows past
    // the loaded ones.
    void askHeldRows(int from, int count);
    // The rows asked for, once they are there: where they differ from the
    // rows shown they replace them, the rest join them.
    void joinHeldRows();
    // Every row, sorted here: where the database cannot order text as the
    // collator does.
    bool sortAllLoaded(int column, Qt::SortOrder order);
    bool writesToRows() const { return m_edits.anyEditable() || !m_markTable.isEmpty(); }
    void mapColumns();
    void resetQueryState();
    bool lessRow(int a, int b) const;
    bool isLent(int storedRow) const;

    QSqlDatabase m_db;
    QString m_sql;
    QVariantList m_binds;
    bool m_open = false;
    bool m_atEnd = true;
    mutable QString m_error;
    QStringList m_fields;
    QVector<bool> m_fieldIsText; // the result gives strings there
    GridColumns m_columns;
    bool m_defaultColumns = true;
    QVector<int> m_columnField; // column -> result field index, -1 when none
    QVector<Row> m_rows; // in fetch order
    QVector<int> m_order; // view row -> stored row
    int m_firstChunk = 200;
    int m_nextChunk = 1000;
    int m_sortColumn = -1;
    int m_sortField = -1;
    QString m_orderBy; // the ORDER BY term of the database's sort, empty when none
    QString m_pagedSql; // a sort an index gives, read from offsets; empty when none
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QCollator m_collator;
    bool m_oddTint = true;
    bool m_lentTint = true;
    int m_statusField = -1;
    int m_remainField = -1;
    QString m_stockField = QStringLiteral("馆内剩余");
    int m_markField = -1;
    int m_keyField = -1;
    QString m_markTable;
    QString m_markKey;
    bool m_background = false;
    GridFooters *m_footers;
    GridHeldRows *m_held; // the sorted result's later chunks
    bool m_wantHeld = false; // the view waits for the chunk asked for
    bool m_heldReleased = false; // release() let held rows go
    bool m_footersReleased = false; // release() stopped the footers
    GridEdits m_edits;
};
