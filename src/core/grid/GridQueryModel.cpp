/*
 * Runs one query and serves its rows to a table view in chunks. readRows reads from the database
 * with a limit and an offset; the rows go to m_rows, and m_order maps a view row to its stored
 * row, so cell access passes through both. mapColumns ties the shown columns and the special
 * fields to result positions and has to run again when the columns or the field names change.
 * fetchMore reads from an offset or, while a sorted result is held, asks m_held, whose rows
 * joinHeldRows merges once they are there. Typed values sit in m_rows while m_edits keeps what
 * undoing them needs.
 */
#include "core/grid/GridQueryModel.h"

#include "core/Db.h"
#include "core/Dialect.h"
#include "core/grid/GridFooters.h"
#include "core/grid/GridHeldRows.h"

#include <QColor>
#include <QHash>
#include <QLocale>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <utility>

namespace {

// readRows puts its limit clause directly behind this text, so a closing semicolon would end the
// statement before the clause.
QString trimmedSql(QString sql)
{
    sql = sql.trimmed();
    while (sql.endsWith(QLatin1Char(';')))
        sql.chop(1);
    return sql;
}

// Marks may come back as a boolean, a number or text depending on the column type. NULL counts as
// unmarked, " T " and -1 as marked, and other text such as "yes" as unmarked.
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

} // namespace

GridQueryModel::GridQueryModel(QObject *parent)
    : QAbstractTableModel(parent), m_collator(QLocale(QLocale::Chinese, QLocale::China)),
      m_footers(new GridFooters(this)), m_held(new GridHeldRows(this))
{
    // Digits compare by their value, so "2" sorts before "10".
    m_collator.setNumericMode(true);
    m_footers->setErrorSink([this](const QString &error) { m_error = error; });
    connect(m_footers, &GridFooters::ready, this, &GridQueryModel::footersReady);
    // The view asks again as it scrolls; the rows join when they are there.
    connect(m_held, &GridHeldRows::arrived, this, [this] {
        emit heldStateChanged();
        // Rows join only when the view has asked for them through fetchMore; a chunk that arrives
        // otherwise stays with m_held.
        if (m_wantHeld)
            joinHeldRows();
    });
}

// The footers' statements and the held result go with their children: each
// stops its statement and waits for its thread.
GridQueryModel::~GridQueryModel() = default;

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
    // A chunk of zero rows would never move the reading forward, so both sizes are at least 1.
    m_firstChunk = std::max(1, first);
    m_nextChunk = std::max(1, next);
}

// Announces nothing to the view, so callers wrap it in a model reset. Column settings, tints and
// the mark target stay as they are; what belongs to the old result goes.
void GridQueryModel::resetQueryState()
{
    // Pending edits name a stored row by its index, which means nothing once m_rows is emptied.
    acceptEdits();
    m_held->drop();
    m_wantHeld = false;
    m_heldReleased = false;
    m_rows.clear();
    m_order.clear();
    // Empty field names are the sign for readRows to take them from the next result.
    m_fields.clear();
    m_fieldIsText.clear();
    m_error.clear();
    m_sortColumn = -1;
    m_sortField = -1;
    m_orderBy.clear();
    m_pagedSql.clear();
}

bool GridQueryModel::setQuery(const QSqlDatabase &db, const QString &sql, const QVariantList &binds)
{
    beginResetModel();
    resetQueryState();
    m_footers->clear(int(m_columns.size()), -1);
    m_db = db;
    m_sql = trimmedSql(sql);
    m_binds = binds;
    m_sortOrder = Qt::AscendingOrder;
    // fetchChunk returns at once when the end is reached, so this must be false before the first
    // chunk is read.
    m_atEnd = false;
    m_open = true;
    const bool ok = fetchChunk(m_firstChunk);
    if (!ok) {
        // A failed query counts as closed and at its end, which keeps canFetchMore false and the
        // view from asking again.
        m_open = false;
        m_atEnd = true;
    }
    // The default columns are built from the field names, which are known only after the first
    // chunk was read.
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
        m_footers->clear(int(m_columns.size()), -1);
    return ok;
}

void GridQueryModel::clear()
{
    beginResetModel();
    resetQueryState();
    m_open = false;
    m_atEnd = true;
    m_sql.clear();
    m_binds.clear();
    if (m_defaultColumns)
        m_columns = { GridColumn::rowNumber() };
    mapColumns();
    m_footers->clear(int(m_columns.size()), 0);
    endResetModel();
}

// An exact match anywhere wins over one that differs in case: with the fields Name and NAME,
// "NAME" gives 1 and "name" gives 0. Among equal names the first is taken, and -1 means no such
// field.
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

// Turns names into result positions once, so that painting a cell needs no search by name. A name
// the result lacks becomes -1, which the readers of these members test for.
void GridQueryModel::mapColumns()
{
    m_columnField.resize(m_columns.size());
    for (int c = 0; c < m_columns.size(); ++c)
        m_columnField[c] = fieldIndex(m_columns.at(c).field);
    m_statusField = fieldIndex(QStringLiteral("在馆状态"));
    m_remainField = fieldIndex(m_stockField);
    m_markField = fieldIndex(GridEdits::markField());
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

// Columns are matched by position, not by field, so a collection of another size is ignored. No
// signal goes out, because the values come from the view itself.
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
    // An empty grid has no last row to build an index from, so nothing is announced for it. Only
    // the background role is named, as the texts do not change.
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

// The table is written first and the loaded row follows only when that worked, so a failed write
// leaves the check box as it was and its reason in m_error. It needs the mark field and the key
// field in the result, and a target table.
bool GridQueryModel::setMarked(int row, bool marked)
{
    if (row < 0 || row >= m_order.size() || m_markField < 0 || m_keyField < 0 || m_markTable.isEmpty())
        return false;
    const int stored = m_order.at(row);
    if (!GridEdits::writeMark(m_db, m_markTable, m_markKey, m_rows.at(stored).at(m_keyField), marked,
                              &m_error))
        return false;
    m_rows[stored][m_markField] = marked;
    // The same field may be shown by several columns, or by none.
    for (int c = 0; c < m_columnField.size(); ++c) {
        if (m_columnField.at(c) == m_markField)
            emit dataChanged(index(row, c), index(row, c));
    }
    return true;
}

std::optional<QVector<GridQueryModel::Row>> GridQueryModel::readRows(const QString &sql, int from, int count)
{
    // A session the server ended is opened again before a read starts.
    Db::ensureConnected(m_db);
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    bool ok = q.prepare(sql + Dialect::limitOffset(count, from));
    if (ok) {
        for (const QVariant &v : std::as_const(m_binds))
            q.addBindValue(v);
        ok = q.exec();
    }
    if (!ok) {
        m_error = Db::failure(m_db, q.lastError()).message();
        return std::nullopt;
    }
    if (m_fields.isEmpty()) {
        // The field names come from the statement, not from a row, so a result without rows still
        // gives its columns. Later chunks skip this and rely on the same field order.
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i) {
            m_fields.append(r.fieldName(i));
            m_fieldIsText.append(r.field(i).metaType().id() == QMetaType::QString);
        }
    }
    const int width = int(m_fields.size());
    QVector<Row> rows;
    while (q.next()) {
        Row row(width);
        for (int i = 0; i < width; ++i)
            row[i] = q.value(i);
        rows.append(std::move(row));
    }
    return rows;
}

void GridQueryModel::appendRows(QVector<Row> rows, int asked)
{
    // A short read marks the end. A result of exactly 200 rows read with a first chunk of 200 is
    // not known to be complete until the next read brings no rows.
    if (rows.size() < asked)
        m_atEnd = true;
    for (Row &row : rows) {
        m_rows.append(std::move(row));
        m_order.append(int(m_rows.size()) - 1);
    }
}

// Announces no inserted rows, so it belongs inside a model reset; fetchFromOffset is the
// counterpart for a view that is already showing rows. Failure is told by the return value and
// m_error.
bool GridQueryModel::fetchChunk(int count)
{
    if (m_atEnd)
        return true;
    std::optional<QVector<Row>> rows = readRows(orderedSql(), int(m_rows.size()), count);
    if (!rows) {
        m_atEnd = true;
        return false;
    }
    appendRows(std::move(*rows), count);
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
    if (!m_held->isHeld()) {
        fetchFromOffset();
        return;
    }
    // Set before asking, so that the arrived handler joins the chunk if it is not there yet. The
    // join tried right below covers a chunk that is already there.
    m_wantHeld = true;
    askHeldRows(int(m_rows.size()), m_nextChunk);
    joinHeldRows();
}

// Blocks until the result is complete. It ends on a failed read too, because fetchFromOffset then
// sets m_atEnd, so allFetched() being true does not prove that every row came.
void GridQueryModel::fetchAll()
{
    while (canFetchMore({})) {
        if (m_held->isHeld()) {
            askHeldRows(int(m_rows.size()), nextChunkSize());
            m_held->wait();
            joinHeldRows();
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
    // With the default sizes, 200 loaded rows ask for 1000, then 1200 for 1200, then 2400 for
    // 2400, up to 20000 at a time. The inner max keeps the upper bound from falling below the
    // lower one when a larger chunk size is set, which clamp requires.
    return std::clamp(before, m_nextChunk, std::max(m_nextChunk, 20000));
}

void GridQueryModel::fetchFromOffset()
{
    if (m_atEnd)
        return;
    const int count = nextChunkSize();
    // The read comes before beginInsertRows, since the number of new rows has to be announced in
    // advance and a failed read must not leave an insertion open.
    std::optional<QVector<Row>> rows = readRows(orderedSql(), int(m_rows.size()), count);
    if (!rows) {
        // Without this the view would repeat the failing read each time it scrolls.
        m_atEnd = true;
        emit fetchFailed(m_error);
        return;
    }
    const int before = int(m_order.size());
    const int added = int(rows->size());
    if (added > 0)
        beginInsertRows({}, before, before + added - 1);
    appendRows(std::move(*rows), count);
    if (added > 0)
        endInsertRows();
}

void GridQueryModel::askHeldRows(int from, int count)
{
    // A read from the held rows costs no sort: the view's chunks stay small,
    // and only a read of every row takes large ones.
    m_held->ask(from, count + int(m_rows.size()) - from);
}

// Uses one number as both stored row and view row, so m_order has to map each row to itself while
// a held result is in use. Does nothing when no chunk is ready.
void GridQueryModel::joinHeldRows()
{
    const int asked = m_held->askedRows();
    std::optional<GridHeldRows::Chunk> chunk = m_held->take();
    if (!chunk)
        return;
    m_wantHeld = false;
    if (!chunk->error.isEmpty()) {
        // Read on as without it, from an offset.
        m_held->drop();
        fetchFromOffset();
        return;
    }
    int before = int(m_rows.size());
    // The part of the chunk that overlaps the loaded rows. With 200 loaded and a chunk of 1200
    // from row 0 it is 200, so 1000 rows are appended below; a chunk that starts at row 200
    // overlaps nothing.
    const int shown = std::clamp(before - chunk->from, 0, int(chunk->rows.size()));
    const bool atEnd = chunk->rows.size() < asked;
    // The rows shown first came from a run of their own: where the held run
    // differs (rows changed meanwhile, ties met in another order), its rows
    // replace them, so that no row shows twice or goes missing. A grid that
    // writes to its rows keeps what it shows.
    if (!writesToRows()) {
        for (int i = 0; i < shown; ++i) {
            const int row = chunk->from + i;
            if (m_rows.at(row) == chunk->rows.at(i))
                continue;
            m_rows[row] = chunk->rows.at(i);
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        }
        const int heldEnd = chunk->from + int(chunk->rows.size());
        // The held run ended before the rows shown. If 200 are loaded and it gives only 150, rows
        // 150 to 199 are taken away, and the count of new rows below comes to 0.
        if (atEnd && heldEnd < before) {
            beginRemoveRows({}, heldEnd, before - 1);
            m_rows.resize(heldEnd);
            m_order.resize(heldEnd);
            endRemoveRows();
            before = heldEnd;
        }
    }
    const int added = int(chunk->rows.size()) - shown;
    if (added > 0) {
        beginInsertRows({}, before, before + added - 1);
        for (int i = shown; i < chunk->rows.size(); ++i) {
            m_rows.append(std::move(chunk->rows[i]));
            m_order.append(int(m_rows.size()) - 1);
        }
        endInsertRows();
    }
    if (atEnd) {
        m_atEnd = true;
        // The result is loaded in full, so the held copy has nothing more to give.
        m_held->drop();
    }
}

QVariant GridQueryModel::value(int row, int field) const
{
    // Here -1 is a normal field value for a column without a field and gives an empty value, as
    // does a row beyond those loaded.
    if (row < 0 || row >= m_order.size() || field < 0 || field >= m_fields.size())
        return {};
    return m_rows.at(m_order.at(row)).at(field);
}

QVariant GridQueryModel::value(int row, const QString &field) const
{
    return value(row, fieldIndex(field));
}

QString GridQueryModel::cellText(int row, int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    if (m_columns.at(column).isRowNumber())
        return QString::number(row + 1);
    const int f = m_columnField.at(column);
    // Both numbers are -1 when the column has no field and the result has no mark field; without
    // the second test such a column would pass for the mark column.
    if (f == m_markField && f >= 0)
        return isMarked(row) ? QStringLiteral("√") : QString();
    return displayText(value(row, f), m_columns.at(column));
}

// Takes a stored row, not a view row. Either sign is enough: the status text, or a stock that
// reads as zero, so "0.00" counts while NULL, blank or other text does not.
bool GridQueryModel::isLent(int stored) const
{
    const Row &r = m_rows.at(stored);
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
        // The check state already shows the mark, so the text is left out here; cellText still
        // gives it to callers that want text.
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
        // View rows count from 0, so the even ones are those numbered 1, 3, 5 on screen.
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
    if (role == Qt::EditRole && f >= 0 && m_edits.isEditable(m_fields.at(f))) {
        const int stored = m_order.at(index.row());
        bool changed = false;
        // The edit state may refuse the value, for instance while another row is being edited. An
        // accepted value that changes nothing returns true without a signal.
        if (!m_edits.type(stored, f, m_rows[stored][f], value, &changed))
            return false;
        if (changed) {
            emit dataChanged(index, index);
            emit rowEdited(index.row());
        }
        return true;
    }
    // When both are -1 this test lets the call through, and setMarked then refuses it for want of
    // a mark field.
    if (role != Qt::CheckStateRole || f != m_markField)
        return false;
    return setMarked(index.row(), value.toInt() == Qt::Checked);
}

int GridQueryModel::editingRow() const
{
    // The edit state knows the stored row, so its place in the view is looked up.
    return m_edits.row() < 0 ? -1 : int(m_order.indexOf(m_edits.row()));
}

QVariantMap GridQueryModel::pendingValues() const
{
    return m_edits.pending() ? m_edits.values(m_rows.at(m_edits.row()), m_fields) : QVariantMap();
}

int GridQueryModel::appendRow(const QVariantMap &values)
{
    // Later chunks are read from an offset equal to the number of stored rows. A row added before
    // the end was reached would be counted in that offset and make the next read skip a row of the
    // result.
    fetchAll();
    const int view = int(m_order.size());
    beginInsertRows({}, view, view);
    m_rows.append(Row(m_fields.size()));
    m_order.append(int(m_rows.size()) - 1);
    endInsertRows();
    QHash<int, QVariant> typed;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const int f = fieldIndex(it.key());
        // Values for fields the result does not have are dropped without notice.
        if (f >= 0)
            typed.insert(f, it.value());
    }
    m_edits.added(int(m_rows.size()) - 1, m_rows.last(), typed);
    m_footers->countAdded(1);
    return view;
}

void GridQueryModel::setStoredValue(int row, const QString &field, const QVariant &value)
{
    const int f = fieldIndex(field);
    if (row < 0 || row >= m_order.size() || f < 0)
        return;
    m_rows[m_order.at(row)][f] = value;
    // The whole row is announced, because a changed status or stock field can alter the tint of
    // its other cells.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void GridQueryModel::cancelEdits()
{
    if (!m_edits.pending())
        return;
    // The edit state goes first: views react to the removal below.
    const GridEdits::Undo undo = m_edits.takeUndo();
    const int view = int(m_order.indexOf(undo.row));
    if (undo.isNew) {
        // A new row is always the last one stored.
        beginRemoveRows({}, view, view);
        // Since the removed row is the last stored, no other entry of m_order needs a new number.
        m_order.removeAt(view);
        m_rows.removeAt(undo.row);
        endRemoveRows();
        m_footers->countAdded(-1);
    } else {
        // The kept originals are keyed by field index, so only the fields typed into are put back.
        for (auto it = undo.original.cbegin(); it != undo.original.cend(); ++it)
            m_rows[undo.row][it.key()] = it.value();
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
        // The mark field is left out, so it gets a check box and no text editor even when it is
        // listed as editable.
        if (field >= 0 && field != m_markField && m_edits.isEditable(m_fields.at(field)))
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

void GridQueryModel::setFootersInBackground(bool on)
{
    m_background = on;
    m_footers->setBackground(on);
}

void GridQueryModel::release()
{
    if (m_held->isHeld()) {
        m_held->drop();
        m_wantHeld = false;
        // Remembered only when something was held, so resume() does not start a sort that was not
        // there before.
        m_heldReleased = true;
    }
    if (m_footers->stop())
        m_footersReleased = true;
}

void GridQueryModel::resume()
{
    // The sorted rows are held again from the same statement, so the rows
    // further down do not wait for a sort each.
    if (std::exchange(m_heldReleased, false) && m_open && !m_atEnd && !m_orderBy.isEmpty()
        && !m_held->isHeld())
        m_held->hold(m_db, orderedSql(), m_binds, int(m_fields.size()));
    if (m_footersReleased && m_open)
        refreshFooters();
}

void GridQueryModel::refreshFooters()
{
    m_footersReleased = false;
    GridFooters::Source source;
    source.db = m_db;
    source.sql = m_sql;
    source.binds = m_binds;
    source.columns = m_columns;
    source.columnField = m_columnField;
    source.fields = m_fields;
    source.open = m_open;
    // The loaded rows are offered only when they are the whole result; sums over a part of them
    // would be wrong. The pointer leads to this model's own rows, not to a copy.
    source.allRows = m_atEnd ? &m_rows : nullptr;
    m_footers->refresh(source);
}

QString GridQueryModel::footerText(int column) const
{
    return m_footers->text(column);
}

QString GridQueryModel::shownFooter(int column) const
{
    // The first cell without a footer of its own says the rows further down
    // wait for a sort.
    const auto free = [](const GridColumn &c) { return c.visible && c.footer == GridColumn::Footer::None; };
    // If every visible column has a footer of its own, the search gives the column count, which
    // matches no column, and the ordinary footer is shown.
    if (holdingRows()
        && column == std::find_if(m_columns.cbegin(), m_columns.cend(), free) - m_columns.cbegin())
        return tr("排序中");
    return m_footers->shown(column);
}

bool GridQueryModel::holdingRows() const
{
    return m_held->holding();
}

qint64 GridQueryModel::totalRows() const
{
    return m_footers->totalRows();
}

bool GridQueryModel::footersPending() const
{
    return m_footers->pending();
}
