#include "core/grid/GridQueryModel.h"

#include "core/Dialect.h"
#include "core/grid/GridHeldRows.h"
#include "core/grid/GridSort.h"

#include <QDateTime>

#include <algorithm>
#include <optional>
#include <utility>

// The title click: the whole result ordered in the database (from offsets
// where an index gives the order, else held whole behind its first page),
// or the loaded rows sorted here where the database cannot order them.

bool GridQueryModel::lessRow(int a, int b) const
{
    const int f = m_sortField;
    const QVariant &va = m_rows.at(a).at(f);
    const QVariant &vb = m_rows.at(b).at(f);
    int cmp = 0;
    if (va.isNull() || vb.isNull()) {
        cmp = (va.isNull() ? 0 : 1) - (vb.isNull() ? 0 : 1);
    } else if (isNumeric(va) && isNumeric(vb)) {
        const double x = va.toDouble();
        const double y = vb.toDouble();
        cmp = x < y ? -1 : (x > y ? 1 : 0);
    } else if (va.typeId() == QMetaType::QDate || va.typeId() == QMetaType::QDateTime) {
        const QDateTime x = va.toDateTime();
        const QDateTime y = vb.toDateTime();
        cmp = x < y ? -1 : (x > y ? 1 : 0);
    } else {
        cmp = m_collator.compare(va.toString(), vb.toString());
    }
    return m_sortOrder == Qt::AscendingOrder ? cmp < 0 : cmp > 0;
}

QString GridQueryModel::orderedSql() const
{
    if (!m_pagedSql.isEmpty())
        return m_pagedSql;
    if (m_orderBy.isEmpty())
        return QStringLiteral(R"(SELECT * FROM (%1) tsg_rows)").arg(m_sql);
    return GridSort::sortedSql(m_sql, m_orderBy);
}

bool GridQueryModel::sortBy(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_columns.size() || m_columnField.at(column) < 0 || !m_open)
        return false;
    // A new query would drop what was typed into the row.
    if (m_edits.pending())
        return false;
    const int field = m_columnField.at(column);
    const std::optional<QString> orderBy = GridSort::orderBy(
        m_db, m_sql, m_fields, field, m_fieldIsText.value(field), order == Qt::DescendingOrder);
    if (!orderBy)
        return sortAllLoaded(column, order);
    // In the background mode an order an index gives is read chunk by chunk
    // from offsets, as the first page is; another is held whole, its first
    // page from the top rows alone and the rest from the held rows, which
    // replace it where its ties came otherwise (joinHeldRows). A grid that
    // writes to its rows keeps what it shows: its first page is held order.
    const bool background = m_background && !writesToRows();
    const QString firstRows = GridSort::firstRowsSql(m_sql, *orderBy);
    const bool paged = background
        && GridSort::servedByIndex(m_db, firstRows + Dialect::limitOffset(m_firstChunk, 0), m_binds);
    const bool hold = m_background && !paged && GridHeldRows::possible(m_db, m_binds);
    // Rows still being sorted for the order before would be sorted beside
    // the first page: they stop first. Rows held already stay until the page
    // is there; freeing them beside it slowed it.
    m_held->stop();
    beginResetModel();
    auto rows = std::move(m_rows);
    auto viewOrder = std::move(m_order);
    const QString before = m_orderBy;
    const QString pagedBefore = m_pagedSql;
    const QString error = m_error;
    const bool atEnd = m_atEnd;
    m_rows.clear();
    m_order.clear();
    m_orderBy = *orderBy;
    m_pagedSql = paged ? firstRows : QString();
    m_atEnd = false;
    const bool ok = hold && !writesToRows() ? fetchFirstRows(field) : fetchChunk(m_firstChunk);
    if (ok) {
        m_sortColumn = column;
        m_sortField = field;
        m_sortOrder = order;
        // The held result starts after the first page: run beside it, both
        // took longer, and the window waits for the first page.
        m_held->drop();
        m_wantHeld = false;
        if (hold && !m_atEnd) {
            m_held->hold(m_db, orderedSql(), m_binds, int(m_fields.size()));
            askHeldRows(0, m_nextChunk);
        }
    } else {
        // A sort that fails changes nothing (held rows that were stopped
        // give way to reads from offsets).
        m_rows = std::move(rows);
        m_order = std::move(viewOrder);
        m_orderBy = before;
        m_pagedSql = pagedBefore;
        m_error = error;
        m_atEnd = atEnd;
    }
    endResetModel();
    emit heldStateChanged();
    return ok;
}

bool GridQueryModel::fetchFirstRows(int field)
{
    std::optional<QVector<Row>> rows = readRows(GridSort::firstRowsSql(m_sql, m_orderBy), 0, m_firstChunk);
    if (!rows) {
        m_atEnd = true;
        return false;
    }
    appendRows(std::move(*rows), m_firstChunk);
    if (!m_atEnd || !tiesAmongLoaded(field))
        return true;
    // That was the whole result: no held rows follow to put its ties in the
    // result's own order, so they are read in it.
    m_rows.clear();
    m_order.clear();
    m_atEnd = false;
    return fetchChunk(m_firstChunk);
}

bool GridQueryModel::tiesAmongLoaded(int field) const
{
    for (int r = 1; r < m_rows.size(); ++r) {
        if (m_rows.at(r - 1).at(field) == m_rows.at(r).at(field))
            return true;
    }
    return false;
}

bool GridQueryModel::sortAllLoaded(int column, Qt::SortOrder order)
{
    fetchAll();
    beginResetModel();
    m_sortColumn = column;
    m_sortField = m_columnField.at(column);
    m_sortOrder = order;
    std::stable_sort(m_order.begin(), m_order.end(), [this](int a, int b) { return lessRow(a, b); });
    endResetModel();
    return true;
}
