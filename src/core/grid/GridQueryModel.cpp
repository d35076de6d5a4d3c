#include "core/grid/GridQueryModel.h"

#include "core/Db.h"
#include "core/Dialect.h"
#include "core/grid/GridSort.h"
#include "core/grid/NumberFormat.h"
#include "core/grid/StatementCancel.h"

#include <QColor>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <chrono>

namespace {

QString trimmedSql(QString sql)
{
    sql = sql.trimmed();
    while (sql.endsWith(QLatin1Char(';')))
        sql.chop(1);
    return sql;
}

bool truthy(const QVariant &v)
{
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString s = v.toString().trimmed().toLower();
    return s == QLatin1String("1") || s == QLatin1String("true") || s == QLatin1String("t")
        || s == QLatin1String("-1");
}

const QString kMarkField = QStringLiteral("选中");

} // namespace

GridQueryModel::GridQueryModel(QObject *parent)
    : QAbstractTableModel(parent), m_collator(QLocale(QLocale::Chinese, QLocale::China))
{
    m_collator.setNumericMode(true);
}

GridQueryModel::~GridQueryModel()
{
    dropHeld();
    cancelRunning();
    for (const Running &r : std::as_const(m_running)) {
        // A cancel that reached the server before the statement did is
        // missed there: it is sent again until the statement ends.
        while (r.done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
            r.cancel->cancel();
    }
}

void GridQueryModel::cancelRunning()
{
    for (const Running &r : std::as_const(m_running))
        r.cancel->cancel();
}

const QColor &GridQueryModel::oddRowColor()
{
    static const QColor c(233, 251, 254);
    return c;
}

const QColor &GridQueryModel::firstColumnColor()
{
    static const QColor c(195, 229, 253);
    return c;
}

const QColor &GridQueryModel::lentColor()
{
    static const QColor c(255, 202, 202);
    return c;
}

void GridQueryModel::setChunkSize(int first, int next)
{
    m_firstChunk = std::max(1, first);
    m_nextChunk = std::max(1, next);
}

bool GridQueryModel::setQuery(const QSqlDatabase &db, const QString &sql, const QVariantList &binds)
{
    beginResetModel();
    acceptEdits();
    ++m_generation;
    m_pending = {};
    cancelRunning();
    dropHeld();
    m_db = db;
    m_sql = trimmedSql(sql);
    m_binds = binds;
    m_rows.clear();
    m_order.clear();
    m_fields.clear();
    m_fieldIsText.clear();
    m_error.clear();
    m_sortColumn = -1;
    m_sortField = -1;
    m_orderBy.clear();
    m_sortOrder = Qt::AscendingOrder;
    m_atEnd = false;
    m_open = true;
    m_totalRows = -1;
    const bool ok = fetchChunk(m_firstChunk);
    if (!ok) {
        m_open = false;
        m_atEnd = true;
    }
    if (m_defaultColumns) {
        m_columns.clear();
        m_columns.append(GridColumn::rowNumber());
        for (const QString &f : std::as_const(m_fields))
            m_columns.append(GridColumn::of(f));
    }
    mapColumns();
    endResetModel();
    if (ok)
        refreshFooters();
    else
        m_footers = QVector<QString>(m_columns.size());
    return ok;
}

void GridQueryModel::clear()
{
    beginResetModel();
    acceptEdits();
    ++m_generation;
    m_pending = {};
    cancelRunning();
    dropHeld();
    m_open = false;
    m_atEnd = true;
    m_rows.clear();
    m_order.clear();
    m_fields.clear();
    m_fieldIsText.clear();
    m_sql.clear();
    m_binds.clear();
    m_error.clear();
    m_totalRows = 0;
    m_sortColumn = -1;
    m_sortField = -1;
    m_orderBy.clear();
    if (m_defaultColumns)
        m_columns = { GridColumn::rowNumber() };
    mapColumns();
    m_footers = QVector<QString>(m_columns.size());
    endResetModel();
}

int GridQueryModel::fieldIndex(const QString &field) const
{
    if (field.isEmpty())
        return -1;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i) == field)
            return i;
    }
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void GridQueryModel::mapColumns()
{
    m_columnField.resize(m_columns.size());
    for (int c = 0; c < m_columns.size(); ++c)
        m_columnField[c] = fieldIndex(m_columns.at(c).field);
    m_statusField = fieldIndex(QStringLiteral("在馆状态"));
    m_remainField = fieldIndex(m_stockField);
    m_markField = fieldIndex(kMarkField);
    m_keyField = fieldIndex(m_markKey);
}

void GridQueryModel::setColumns(const GridColumns &columns)
{
    beginResetModel();
    m_columns = columns;
    m_defaultColumns = columns.isEmpty();
    if (m_defaultColumns) {
        m_columns.append(GridColumn::rowNumber());
        for (const QString &f : std::as_const(m_fields))
            m_columns.append(GridColumn::of(f));
    }
    mapColumns();
    // The marker goes to the column that now shows the sorted field.
    m_sortColumn = m_sortField < 0 ? -1 : int(m_columnField.indexOf(m_sortField));
    endResetModel();
    if (m_open)
        refreshFooters();
}

void GridQueryModel::keepGeometry(const GridColumns &columns)
{
    if (columns.size() != m_columns.size())
        return;
    for (int c = 0; c < columns.size(); ++c) {
        m_columns[c].width = columns.at(c).width;
        m_columns[c].visible = columns.at(c).visible;
    }
}

void GridQueryModel::setOddRowTint(bool on)
{
    m_oddTint = on;
    if (!m_order.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), { Qt::BackgroundRole });
}

void GridQueryModel::setStockField(const QString &field)
{
    m_stockField = field;
    m_remainField = fieldIndex(field);
    if (!m_order.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), { Qt::BackgroundRole });
}

void GridQueryModel::setLentTint(bool on)
{
    m_lentTint = on;
    if (!m_order.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), { Qt::BackgroundRole });
}

void GridQueryModel::setMarkTarget(const QString &table, const QString &keyField)
{
    m_markTable = table;
    m_markKey = keyField;
    m_keyField = fieldIndex(keyField);
}

bool GridQueryModel::isMarked(int row) const
{
    if (row < 0 || row >= m_order.size() || m_markField < 0)
        return false;
    return truthy(m_rows.at(m_order.at(row)).at(m_markField));
}

bool GridQueryModel::setMarked(int row, bool marked)
{
    if (row < 0 || row >= m_order.size() || m_markField < 0 || m_keyField < 0 || m_markTable.isEmpty())
        return false;
    const int stored = m_order.at(row);
    const QVariant key = m_rows.at(stored).at(m_keyField);
    const auto table = m_markTable;
    try {
        const auto markColumn = Db::column(m_db, table, kMarkField);
        const auto keyColumn = Db::column(m_db, table, m_markKey);
        if (!markColumn || !keyColumn) {
            m_error = QStringLiteral("表【%1】没有列【%2】").arg(table, markColumn ? m_markKey : kMarkField);
            return false;
        }
        Db::exec(m_db,
                 QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                     .arg(Dialect::quote(table), Dialect::quote(*markColumn), Dialect::quote(*keyColumn)),
                 { marked, key });
    } catch (const DbError &e) {
        m_error = e.message();
        return false;
    }
    m_rows[stored][m_markField] = marked;
    for (int c = 0; c < m_columnField.size(); ++c) {
        if (m_columnField.at(c) == m_markField)
            emit dataChanged(index(row, c), index(row, c));
    }
    return true;
}

bool GridQueryModel::fetchChunk(int count)
{
    if (m_atEnd)
        return true;
    const int offset = int(m_rows.size());
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    const QString sql = orderedSql() + Dialect::limitOffset(count, offset);
    bool ok = q.prepare(sql);
    if (ok) {
        for (const QVariant &v : std::as_const(m_binds))
            q.addBindValue(v);
        ok = q.exec();
    }
    if (!ok) {
        const QSqlError e = q.lastError();
        m_error = e.databaseText().trimmed().isEmpty() ? e.text() : e.databaseText().trimmed();
        m_atEnd = true;
        return false;
    }
    if (m_fields.isEmpty()) {
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i) {
            m_fields.append(r.fieldName(i));
            m_fieldIsText.append(r.field(i).metaType().id() == QMetaType::QString);
        }
    }
    const int width = int(m_fields.size());
    int got = 0;
    while (q.next()) {
        QVector<QVariant> row(width);
        for (int i = 0; i < width; ++i)
            row[i] = q.value(i);
        m_rows.append(std::move(row));
        m_order.append(int(m_rows.size()) - 1);
        ++got;
    }
    if (got < count)
        m_atEnd = true;
    return true;
}

bool GridQueryModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_open && !m_atEnd;
}

void GridQueryModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || !m_open || m_atEnd)
        return;
    if (!m_held) {
        fetchFromOffset();
        return;
    }
    // The view asks again as it scrolls; the rows join when they are there.
    m_wantHeld = true;
    askHeldRows(int(m_rows.size()), m_nextChunk);
    takeHeldRows();
}

void GridQueryModel::fetchAll()
{
    while (canFetchMore({})) {
        if (m_held) {
            askHeldRows(int(m_rows.size()), nextChunkSize());
            m_heldRows.wait();
            takeHeldRows();
        } else {
            fetchFromOffset();
        }
    }
}

int GridQueryModel::nextChunkSize() const
{
    // Each chunk from an offset runs the query again, so chunks grow with the
    // rows loaded (bounded) and reaching the end costs a few queries, not hundreds.
    const int before = int(m_rows.size());
    return std::clamp(before, m_nextChunk, std::max(m_nextChunk, 20000));
}

void GridQueryModel::fetchFromOffset()
{
    const int before = int(m_rows.size());
    const bool ok = fetchChunk(nextChunkSize());
    const int after = int(m_rows.size());
    if (after > before) {
        // fetchChunk appended to m_order already; announce those rows.
        m_order.resize(before);
        beginInsertRows({}, before, after - 1);
        for (int i = before; i < after; ++i)
            m_order.append(i);
        endInsertRows();
    }
    if (!ok)
        emit fetchFailed(m_error);
}

void GridQueryModel::askHeldRows(int from, int count)
{
    if (!m_held || m_heldRows.valid())
        return;
    m_heldAsked = count + int(m_rows.size()) - from;
    // The answer is handed to the main thread, where the model may be gone.
    m_heldRows = m_held->read(from, m_heldAsked, [serial = m_heldSerial, guard = QPointer<GridQueryModel>(this)] {
        QMetaObject::invokeMethod(
            qApp,
            [guard, serial] {
                if (guard && serial == guard->m_heldSerial && guard->m_wantHeld)
                    guard->takeHeldRows();
            },
            Qt::QueuedConnection);
    });
}

void GridQueryModel::takeHeldRows()
{
    if (!m_heldRows.valid() || m_heldRows.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    const std::shared_future<GridSortedRead::Chunk> answer = std::move(m_heldRows);
    m_heldRows = {};
    m_wantHeld = false;
    const GridSortedRead::Chunk &chunk = answer.get();
    if (!chunk.error.isEmpty()) {
        // Read on as without it, from an offset.
        dropHeld();
        fetchFromOffset();
        return;
    }
    int before = int(m_rows.size());
    const int shown = std::clamp(before - chunk.from, 0, int(chunk.rows.size()));
    const bool atEnd = chunk.rows.size() < m_heldAsked;
    // The rows shown first came from a run of their own: where the held run
    // differs (rows changed meanwhile, ties met in another order), its rows
    // replace them, so that no row shows twice or goes missing. A grid that
    // writes to its rows keeps what it shows.
    if (m_editable.isEmpty() && m_markTable.isEmpty()) {
        for (int i = 0; i < shown; ++i) {
            const int row = chunk.from + i;
            if (m_rows.at(row) == chunk.rows.at(i))
                continue;
            m_rows[row] = chunk.rows.at(i);
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        }
        const int heldEnd = chunk.from + int(chunk.rows.size());
        if (atEnd && heldEnd < before) {
            beginRemoveRows({}, heldEnd, before - 1);
            m_rows.resize(heldEnd);
            m_order.resize(heldEnd);
            endRemoveRows();
            before = heldEnd;
        }
    }
    const int added = int(chunk.rows.size()) - shown;
    if (added > 0) {
        beginInsertRows({}, before, before + added - 1);
        for (int i = shown; i < chunk.rows.size(); ++i) {
            m_rows.append(chunk.rows.at(i));
            m_order.append(int(m_rows.size()) - 1);
        }
        endInsertRows();
    }
    if (atEnd) {
        m_atEnd = true;
        dropHeld();
    }
}

void GridQueryModel::dropHeld()
{
    ++m_heldSerial;
    m_heldRows = {};
    m_wantHeld = false;
    m_held.reset();
}

QVariant GridQueryModel::value(int row, int field) const
{
    if (row < 0 || row >= m_order.size() || field < 0 || field >= m_fields.size())
        return {};
    return m_rows.at(m_order.at(row)).at(field);
}

QVariant GridQueryModel::value(int row, const QString &field) const
{
    return value(row, fieldIndex(field));
}

bool GridQueryModel::isNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

QString GridQueryModel::displayText(const QVariant &v, const GridColumn &column)
{
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    default:
        break;
    }
    if (!column.format.isEmpty()) {
        bool ok = isNumeric(v);
        const double d = ok ? v.toDouble() : v.toString().toDouble(&ok);
        if (ok)
            return isAmountFormat(column.format) ? formatNumber(Money::fromVariant(v), column.format)
                                                 : formatNumber(d, column.format);
    }
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

QString GridQueryModel::cellText(int row, int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    if (m_columns.at(column).isRowNumber())
        return QString::number(row + 1);
    const int f = m_columnField.at(column);
    if (f == m_markField && f >= 0)
        return isMarked(row) ? QStringLiteral("√") : QString();
    return displayText(value(row, f), m_columns.at(column));
}

bool GridQueryModel::isLent(int stored) const
{
    const QVector<QVariant> &r = m_rows.at(stored);
    if (m_statusField >= 0 && r.at(m_statusField).toString() == QStringLiteral("借出"))
        return true;
    if (m_remainField >= 0) {
        const QVariant &v = r.at(m_remainField);
        if (!v.isNull()) {
            bool ok = false;
            const double d = v.toString().trimmed().toDouble(&ok);
            if (ok && d == 0)
                return true;
        }
    }
    return false;
}

int GridQueryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_order.size());
}

int GridQueryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant GridQueryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    const int col = index.column();
    const GridColumn &column = m_columns.at(col);
    const int f = m_columnField.at(col);
    switch (role) {
    case Qt::DisplayRole:
        if (f >= 0 && f == m_markField)
            return {};
        return cellText(row, col);
    case Qt::EditRole:
        return column.isRowNumber() ? QVariant(row + 1) : value(row, f);
    case Qt::CheckStateRole:
        if (f >= 0 && f == m_markField)
            return isMarked(row) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        if (column.isRowNumber() || isNumeric(value(row, f)) || !column.format.isEmpty())
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole: {
        // Later rules win: odd rows, then lent or empty stock, then the first column.
        QVariant bg;
        if (m_oddTint && row % 2 == 0)
            bg = oddRowColor();
        if (m_lentTint && isLent(m_order.at(row)))
            bg = lentColor();
        if (col == 0)
            bg = firstColumnColor();
        return bg;
    }
    default:
        return {};
    }
}

bool GridQueryModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return false;
    const int f = m_columnField.at(index.column());
    if (role == Qt::EditRole && f >= 0 && m_editable.contains(m_fields.at(f))) {
        const int stored = m_order.at(index.row());
        if (m_editRow >= 0 && m_editRow != stored)
            return false;
        QVariant &cell = m_rows[stored][f];
        const QVariant typed
            = value.toString().isEmpty() && value.typeId() == QMetaType::QString ? QVariant() : value;
        if (cell == typed && (cell.isNull() == typed.isNull()))
            return true;
        m_editRow = stored;
        if (!m_original.contains(f))
            m_original.insert(f, cell);
        cell = typed;
        emit dataChanged(index, index);
        emit rowEdited(index.row());
        return true;
    }
    if (role != Qt::CheckStateRole || f != m_markField)
        return false;
    return setMarked(index.row(), value.toInt() == Qt::Checked);
}

void GridQueryModel::setEditableFields(const QStringList &fields)
{
    m_editable = fields;
}

bool GridQueryModel::isEditable(const QString &field) const
{
    return m_editable.contains(field);
}

int GridQueryModel::editingRow() const
{
    return m_editRow < 0 ? -1 : int(m_order.indexOf(m_editRow));
}

QVariantMap GridQueryModel::pendingValues() const
{
    QVariantMap out;
    if (m_editRow < 0)
        return out;
    for (auto it = m_original.cbegin(); it != m_original.cend(); ++it)
        out.insert(m_fields.at(it.key()), m_rows.at(m_editRow).at(it.key()));
    return out;
}

int GridQueryModel::appendRow(const QVariantMap &values)
{
    fetchAll();
    const int view = int(m_order.size());
    beginInsertRows({}, view, view);
    QVector<QVariant> row(m_fields.size());
    m_rows.append(row);
    m_order.append(int(m_rows.size()) - 1);
    endInsertRows();
    m_editRow = int(m_rows.size()) - 1;
    m_editNew = true;
    m_original.clear();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const int f = fieldIndex(it.key());
        if (f < 0)
            continue;
        m_original.insert(f, QVariant());
        m_rows[m_editRow][f] = it.value();
    }
    ++m_totalRows;
    return view;
}

void GridQueryModel::setStoredValue(int row, const QString &field, const QVariant &value)
{
    const int f = fieldIndex(field);
    if (row < 0 || row >= m_order.size() || f < 0)
        return;
    m_rows[m_order.at(row)][f] = value;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void GridQueryModel::acceptEdits()
{
    m_editRow = -1;
    m_editNew = false;
    m_original.clear();
}

void GridQueryModel::cancelEdits()
{
    if (m_editRow < 0)
        return;
    // The edit state goes first: views react to the removal below.
    const int stored = m_editRow;
    const bool isNew = m_editNew;
    const QHash<int, QVariant> original = m_original;
    acceptEdits();
    const int view = int(m_order.indexOf(stored));
    if (isNew) {
        // A new row is always the last one stored.
        beginRemoveRows({}, view, view);
        m_order.removeAt(view);
        m_rows.removeAt(stored);
        endRemoveRows();
        --m_totalRows;
    } else {
        for (auto it = original.cbegin(); it != original.cend(); ++it)
            m_rows[stored][it.key()] = it.value();
        if (view >= 0)
            emit dataChanged(index(view, 0), index(view, columnCount() - 1));
    }
}

Qt::ItemFlags GridQueryModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && m_markField >= 0 && m_columnField.at(index.column()) == m_markField
        && !m_markTable.isEmpty())
        f |= Qt::ItemIsUserCheckable;
    if (index.isValid()) {
        const int field = m_columnField.at(index.column());
        if (field >= 0 && field != m_markField && m_editable.contains(m_fields.at(field)))
            f |= Qt::ItemIsEditable;
    }
    return f;
}

QVariant GridQueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < m_columns.size())
        return m_columns.at(section).title;
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return {};
}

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
    if (m_orderBy.isEmpty())
        return QStringLiteral("SELECT * FROM (%1) tsg_rows").arg(m_sql);
    return GridSort::sortedSql(m_sql, m_orderBy);
}

bool GridQueryModel::sortBy(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_columns.size() || m_columnField.at(column) < 0 || !m_open)
        return false;
    // A new query would drop what was typed into the row.
    if (m_editRow >= 0)
        return false;
    const int field = m_columnField.at(column);
    const std::optional<QString> orderBy = GridSort::orderBy(
        m_db, m_fields, field, m_fieldIsText.value(field), order == Qt::DescendingOrder);
    if (!orderBy)
        return sortAllLoaded(column, order);
    beginResetModel();
    auto rows = std::move(m_rows);
    auto viewOrder = std::move(m_order);
    const QString before = m_orderBy;
    const QString error = m_error;
    const bool atEnd = m_atEnd;
    m_rows.clear();
    m_order.clear();
    m_orderBy = *orderBy;
    m_atEnd = false;
    const bool ok = fetchChunk(m_firstChunk);
    if (ok) {
        m_sortColumn = column;
        m_sortField = field;
        m_sortOrder = order;
        // The whole sorted result is held from now on, and the rows further
        // down come from it (see takeHeldRows). It starts after the first
        // page: run beside it, both took longer, and the window waits for
        // the first page.
        dropHeld();
        if (m_background && !m_atEnd && GridSortedRead::possible(m_db, m_binds)) {
            m_held = std::make_unique<GridSortedRead>(m_db, orderedSql(), m_binds, int(m_fields.size()));
            askHeldRows(0, m_nextChunk);
        }
    } else {
        // A sort that fails changes nothing.
        m_rows = std::move(rows);
        m_order = std::move(viewOrder);
        m_orderBy = before;
        m_error = error;
        m_atEnd = atEnd;
    }
    endResetModel();
    return ok;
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

namespace {

// One aggregate statement on a connection of its own, made and dropped in
// the calling thread (a worker's).
GridQueryModel::Totals aggregateOn(const QString &connection, const QString &sql, const QVariantList &binds,
                                   StatementCancel &cancel)
{
    static std::atomic<int> serial { 0 };
    const QString name = QStringLiteral("tsg_footers_%1").arg(++serial);
    GridQueryModel::Totals totals;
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
                const QSqlError e = q.lastError();
                totals.error = e.databaseText().trimmed().isEmpty() ? e.text() : e.databaseText().trimmed();
            }
            q.finish();
            cancel.end();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return totals;
}

} // namespace

void GridQueryModel::refreshFooters()
{
    ++m_generation;
    m_pending = {};
    cancelRunning();
    m_footers = QVector<QString>(m_columns.size());
    QStringList parts { QStringLiteral("count(*)") };
    m_sumColumns.clear();
    for (int c = 0; c < m_columns.size(); ++c) {
        const GridColumn &col = m_columns.at(c);
        if (col.footer == GridColumn::Footer::Text)
            m_footers[c] = col.footerText;
        if (col.footer == GridColumn::Footer::Sum && m_columnField.at(c) >= 0) {
            const QString field = QStringLiteral("tsg_rows.") + Dialect::quote(m_fields.at(m_columnField.at(c)));
            // SQLite keeps amounts as doubles: their sum is taken in whole
            // ten-thousandths, which add up exactly.
            if (isAmountFormat(col.format) && Dialect::of(m_db).isSqlite())
                parts.append(QStringLiteral("sum(round(%1 * %2)) / %2.0").arg(field).arg(Money::UnitsPerYuan));
            else
                parts.append(QStringLiteral("sum(%1)").arg(field));
            m_sumColumns.append(c);
        }
    }
    if (!m_open)
        return;
    QVector<QVariant> loadedSums;
    if (m_atEnd && sumLoadedRows(m_sumColumns, &loadedSums)) {
        loadedSums.prepend(qint64(m_rows.size()));
        applyTotals({ loadedSums, QString() });
        return;
    }
    const QString sql = QStringLiteral("SELECT %1 FROM (%2) tsg_rows").arg(parts.join(QLatin1Char(',')), m_sql);
    if (!m_background) {
        Totals totals;
        try {
            QSqlQuery q = Db::exec(m_db, sql, m_binds);
            if (q.next()) {
                for (int i = 0; i < q.record().count(); ++i)
                    totals.values.append(q.value(i));
            }
        } catch (const DbError &e) {
            totals.error = e.message();
        }
        applyTotals(totals);
        return;
    }
    // The count stays unknown until the answer comes; the footer shows
    // nothing meanwhile.
    m_totalRows = -1;
    auto cancel = std::make_shared<StatementCancel>();
    auto task = std::make_shared<std::packaged_task<Totals()>>(
        [connection = m_db.connectionName(), sql, binds = m_binds, cancel] {
            return aggregateOn(connection, sql, binds, *cancel);
        });
    m_pending = task->get_future().share();
    m_running.removeIf([](const Running &r) {
        return r.done.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    m_running.append({ m_pending, cancel });
    const int generation = m_generation;
    // The answer is handed to the main thread, where the model may be gone.
    QThreadPool::globalInstance()->start([task, generation, guard = QPointer<GridQueryModel>(this)] {
        (*task)();
        QMetaObject::invokeMethod(
            qApp,
            [guard, generation] {
                if (!guard || generation != guard->m_generation || !guard->m_pending.valid())
                    return;
                guard->settleFooters();
                emit guard->footersReady();
            },
            Qt::QueuedConnection);
    });
}

void GridQueryModel::settleFooters() const
{
    if (!m_pending.valid())
        return;
    const Totals totals = m_pending.get();
    m_pending = {};
    applyTotals(totals);
}

void GridQueryModel::applyTotals(const Totals &totals) const
{
    if (!totals.error.isEmpty())
        m_error = totals.error;
    if (!totals.values.isEmpty()) {
        m_totalRows = totals.values.at(0).toLongLong();
        for (int i = 0; i < m_sumColumns.size() && i + 1 < totals.values.size(); ++i) {
            const QVariant &v = totals.values.at(i + 1);
            const GridColumn &shown = m_columns.at(m_sumColumns.at(i));
            if (!v.isNull())
                m_footers[m_sumColumns.at(i)] = displayText(v, shown);
            else if (shown.zeroSum)
                m_footers[m_sumColumns.at(i)] = displayText(QVariant(0.0), shown);
        }
    }
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_columns.at(c).footer == GridColumn::Footer::Count)
            m_footers[c] = QString::number(m_totalRows);
    }
}

bool GridQueryModel::sumLoadedRows(const QVector<int> &sumColumns, QVector<QVariant> *sums) const
{
    // Every row is here: the sums come from them, typed as the database's
    // sum() gives them (whole numbers stay whole, NULL when every value is
    // NULL). A text value is left to the database, which reads it its own way.
    sums->clear();
    for (int c : sumColumns) {
        const int field = m_columnField.at(c);
        const bool amount = isAmountFormat(m_columns.at(c).format);
        qlonglong whole = 0;
        double real = 0;
        Money exact;
        bool any = false;
        bool fractional = false;
        for (const QVector<QVariant> &row : m_rows) {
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
        if (amount && fractional)
            exact = exact + Money::yuan(whole);
        sums->append(!any                  ? QVariant()
                         : !fractional     ? QVariant(whole)
                         : amount          ? QVariant(exact.toString())
                                           : QVariant(real + double(whole)));
    }
    return true;
}

QString GridQueryModel::footerText(int column) const
{
    settleFooters();
    return shownFooter(column);
}

QString GridQueryModel::shownFooter(int column) const
{
    return column >= 0 && column < m_footers.size() ? m_footers.at(column) : QString();
}

qint64 GridQueryModel::totalRows() const
{
    settleFooters();
    return m_totalRows;
}
