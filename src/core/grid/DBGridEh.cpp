/*
 * A table view over a query model, with titles that sort on a click and an optional footer strip
 * kept in line with the columns. Column settings go into the model, and applyColumnGeometry puts
 * them onto the view after opening, sorting or a model reset; columns() reads the widths back
 * beforehand so that they survive. The footer lives in the bottom viewport margin, which
 * updateGeometries restores after the base class has set its own margins. Because that margin
 * takes room from the rows, the scroll range and the last scroll position are corrected
 * separately.
 */
#include "core/grid/DBGridEh.h"

#include "core/grid/GridBandHeader.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

// The footer strip below the rows, drawn cell by cell under the columns.
class GridFooter : public QWidget
{
public:
    explicit GridFooter(DBGridEh *grid) : QWidget(grid), m_grid(grid)
    {
        setObjectName(QStringLiteral("GridFooter"));
    }

protected:
    // A footer wider than its column ends in "…" as the cells do, never
    // cut silently (a total missing its first digits reads as another
    // number); its tooltip gives it whole.
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::ToolTip)
            return QWidget::event(e);
        const auto *help = static_cast<QHelpEvent *>(e);
        const QHeaderView *h = m_grid->horizontalHeader();
        // The strip starts and ends with the viewport, so its x can be used for the header as it
        // is. Past the last column the index is -1, the text stays empty and an open tooltip is
        // hidden.
        const int c = h->logicalIndexAt(help->pos().x());
        const QString text = c < 0 ? QString() : m_grid->queryModel()->shownFooter(c);
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        const QHeaderView *h = m_grid->horizontalHeader();
        const QColor line = palette().mid().color();
        for (int c = 0; c < h->count(); ++c) {
            if (h->isSectionHidden(c))
                continue;
            const int x = h->sectionViewportPosition(c);
            const int w = h->sectionSize(c);
            // Columns wholly scrolled out are skipped: at x = -120 and w = 100 the right edge is
            // at -20.
            if (x + w < 0 || x > width())
                continue;
            const QRect cell(x, 0, w, height());
            p.setPen(line);
            p.drawRect(cell.adjusted(0, 0, -1, -1));
            // Footers still being worked out show when they come.
            const QString text = m_grid->queryModel()->shownFooter(c);
            if (!text.isEmpty()) {
                p.setPen(palette().windowText().color());
                // A column with a format is right-aligned whatever its text; without one the first
                // character decides, so "-5" goes right and "n5" goes left.
                const bool number = !text.isEmpty()
                    && (text.at(0).isDigit() || text.at(0) == QLatin1Char('-')
                        || !m_grid->queryModel()->column(c).format.isEmpty());
                const QRect room = cell.adjusted(3, 0, -3, 0);
                p.drawText(room, int(number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                           p.fontMetrics().elidedText(text, Qt::ElideRight, room.width()));
            }
        }
    }

private:
    DBGridEh *m_grid;
};

DBGridEh::DBGridEh(QWidget *parent)
    : QTableView(parent), m_model(new GridQueryModel(this)), m_footer(new GridFooter(this))
{
    // Titles "A|B" show A as a band over its columns.
    setHorizontalHeader(new GridBandHeader(this));
    // The header is replaced before the connects below, since they must attach to the new one.
    // setModel likewise comes before selectionModel() is used, as it creates a new selection
    // model.
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setAlternatingRowColors(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(m_rowHeight);
    verticalHeader()->setMinimumSectionSize(8);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(false);
    horizontalHeader()->setHighlightSections(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DBGridEh::DBGridEh1TitleClick);
    connect(horizontalHeader(), &QHeaderView::sectionResized, m_footer, qOverload<>(&QWidget::update));
    connect(horizontalHeader(), &QHeaderView::sectionMoved, m_footer, qOverload<>(&QWidget::update));
    connect(m_model, &GridQueryModel::footersReady, m_footer, qOverload<>(&QWidget::update));
    connect(m_model, &GridQueryModel::heldStateChanged, m_footer, qOverload<>(&QWidget::update));
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                emit currentRowChanged(current.isValid() ? current.row() : -1);
            });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyColumnGeometry();
        m_footer->update();
    });
    m_footer->hide();
}

void DBGridEh::setDesignedColumns(const GridColumns &columns)
{
    m_designed = columns;
    applyColumns(columns);
    bool footers = false;
    for (const GridColumn &c : columns)
        footers = footers || c.footer != GridColumn::Footer::None;
    setShowFooter(footers);
}

GridColumns DBGridEh::columns() const
{
    GridColumns out = m_model->columns();
    for (int c = 0; c < out.size(); ++c) {
        // A hidden column reports width 0, so it keeps the width stored in the model: a column
        // stored at 120 pixels and then hidden comes back at 120, not 0.
        out[c].visible = !isColumnHidden(c);
        if (out[c].visible)
            out[c].width = columnWidth(c);
    }
    return out;
}

void DBGridEh::applyColumns(const GridColumns &columns)
{
    m_model->setColumns(columns);
    applyColumnGeometry();
}

void DBGridEh::applyColumnGeometry()
{
    const GridColumns &cols = m_model->columns();
    for (int c = 0; c < cols.size(); ++c) {
        setColumnHidden(c, !cols.at(c).visible);
        if (cols.at(c).visible)
            setColumnWidth(c, std::max(0, cols.at(c).width));
    }
    const int sort = m_model->sortColumn();
    horizontalHeader()->setSortIndicatorShown(sort >= 0);
    if (sort >= 0)
        horizontalHeader()->setSortIndicator(sort, m_model->sortOrder());
}

bool DBGridEh::open(const QSqlDatabase &db, const QString &sql, const QVariantList &binds)
{
    // Keep the widths the operator set while the collection stays the same.
    m_model->keepGeometry(columns());
    const bool ok = m_model->setQuery(db, sql, binds);
    applyColumnGeometry();
    if (ok && m_model->loadedRows() > 0)
        setCurrentRow(0);
    m_footer->update();
    return ok;
}

// Needs an earlier open that left a valid connection in the model. When rows come back, the
// current row is the first, not the one held before.
bool DBGridEh::reopen()
{
    if (!m_model->database().isValid())
        return false;
    return open(m_model->database(), m_model->sql(), m_model->binds());
}

void DBGridEh::close()
{
    m_model->clear();
    m_footer->update();
}

int DBGridEh::currentRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void DBGridEh::setCurrentRow(int row)
{
    if (row < 0 || row >= m_model->rowCount()) {
        setCurrentIndex({});
        return;
    }
    int col = 0;
    // Hidden columns are passed over, so with columns 0 and 1 hidden the current cell is in column
    // 2. The loop stops at the last column even if that is hidden.
    while (col < m_model->columnCount() - 1 && isColumnHidden(col))
        ++col;
    // Rows just added are not laid out yet: the scroll to the new current
    // row would stop at the old end.
    executeDelayedItemsLayout();
    setCurrentIndex(m_model->index(row, col));
}

QVariant DBGridEh::currentValue(const QString &field) const
{
    return m_model->value(currentRow(), field);
}

void DBGridEh::setRowHeight(int pixels)
{
    m_rowHeight = std::max(8, pixels);
    verticalHeader()->setDefaultSectionSize(m_rowHeight);
    updateGeometries();
}

void DBGridEh::setShowFooter(bool on)
{
    m_showFooter = on;
    m_footer->setVisible(on);
    updateGeometries();
}

bool DBGridEh::toggleMark(int row)
{
    return m_model->setMarked(row, !m_model->isMarked(row));
}

void DBGridEh::DBGridEh1TitleClick(int column)
{
    // Descending only when the column shows the ascending marker.
    const bool ascendingNow = m_model->sortColumn() == column && m_model->sortOrder() == Qt::AscendingOrder;
    // A first click sorts ascending, a second on the same column descending, a third ascending
    // again.
    sortBy(column, ascendingNow ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// An unknown column or field ends before the signal; past that, sortRequested is sent before the
// model sorts, even if the sort then fails. After a successful sort the first row is current,
// whatever row was current before.
bool DBGridEh::sortBy(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_model->columnCount()
        || m_model->fieldIndex(m_model->column(column).field) < 0)
        return false;
    emit sortRequested();
    m_model->keepGeometry(columns());
    if (!m_model->sortBy(column, order))
        return false;
    applyColumnGeometry();
    setCurrentRow(0);
    scrollToTop();
    m_footer->update();
    return true;
}

void DBGridEh::updateGeometries()
{
    // The table view sets the margins itself; the footer takes the bottom one.
    if (m_inGeometry)
        return;
    // Setting the viewport margins can resize the viewport, which calls this method again; the
    // flag ends that inner call.
    m_inGeometry = true;
    QTableView::updateGeometries();
    const int footerHeight = m_showFooter ? m_rowHeight + 2 : 0;
    QMargins m = viewportMargins();
    if (m.bottom() != footerHeight) {
        m.setBottom(footerHeight);
        setViewportMargins(m);
    }
    m_inGeometry = false;
    if (m_showFooter) {
        const QRect vg = viewport()->geometry();
        // QRect::bottom() is top + height - 1, hence the + 1: a viewport from 24 with height 200
        // has its bottom at 223, and the strip starts at 224.
        m_footer->setGeometry(vg.left(), vg.bottom() + 1, vg.width(), footerHeight);
        m_footer->raise();
        fitRowsAboveFooter();
    }
}

void DBGridEh::fitRowsAboveFooter()
{
    // The table view lays the rows out with no bottom margin: with the
    // footer's, the last rows could never be scrolled out from under it.
    const QHeaderView *rows = verticalHeader();
    // Counts whole rows from the bottom up. With 100 rows of 20 pixels and a height of 190, nine
    // fit and 10 pixels are left over, so the range ends at 91 and rows 91 to 99 show whole there.
    // The bar steps by rows, not pixels.
    int room = viewport()->height();
    int fit = 0;
    for (int visual = rows->count() - 1; visual >= 0; --visual) {
        const int logical = rows->logicalIndex(visual);
        if (rows->isSectionHidden(logical))
            continue;
        room -= rows->sectionSize(logical);
        if (room < 0)
            break;
        ++fit;
    }
    verticalScrollBar()->setRange(0, std::max(0, rows->count() - fit));
    keepLastRowAboveFooter();
}

void DBGridEh::keepLastRowAboveFooter()
{
    // At the end of its rows the table view puts the last one at the bottom
    // of its row header, which is as tall as the rows and the footer.
    const QScrollBar *bar = verticalScrollBar();
    if (!m_showFooter || bar->maximum() == 0 || bar->value() != bar->maximum())
        return;
    QHeaderView *rows = verticalHeader();
    // The offset that ends the last row at the lower edge of the viewport: 100 rows of 20 pixels
    // in a height of 190 give 2000 - 190 = 1810, so row 90 at the top is cut instead of the last
    // one.
    const int end = std::max(0, rows->length() - viewport()->height());
    if (rows->offset() == end)
        return;
    rows->setOffset(end);
    // Moving the header offset alone neither moves open editors nor repaints the cells.
    updateEditorGeometries();
    viewport()->update();
}

void DBGridEh::scrollContentsBy(int dx, int dy)
{
    // The base call sets its own header offset, so the correction has to follow it.
    QTableView::scrollContentsBy(dx, dy);
    if (dy != 0)
        keepLastRowAboveFooter();
    if (dx != 0)
        m_footer->update();
}

void DBGridEh::setEditableFields(const QStringList &fields)
{
    m_model->setEditableFields(fields);
    // The triggers hold for the whole view; an empty list turns editing by the user off.
    setEditTriggers(fields.isEmpty() ? QAbstractItemView::NoEditTriggers
                                     : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
}
