#include "core/grid/DBGridEh.h"

#include "core/grid/GridBandHeader.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

// The footer strip below the rows, drawn cell by cell under the columns.
class GridFooter : public QWidget
{
public:
    explicit GridFooter(DBGridEh *grid) : QWidget(grid), m_grid(grid) { }

protected:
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
            if (x + w < 0 || x > width())
                continue;
            const QRect cell(x, 0, w, height());
            p.setPen(line);
            p.drawRect(cell.adjusted(0, 0, -1, -1));
            // Footers still being worked out show when they come.
            const QString text = m_grid->queryModel()->shownFooter(c);
            if (!text.isEmpty()) {
                p.setPen(palette().windowText().color());
                const bool number = !text.isEmpty()
                    && (text.at(0).isDigit() || text.at(0) == QLatin1Char('-')
                        || !m_grid->queryModel()->column(c).format.isEmpty());
                p.drawText(cell.adjusted(3, 0, -3, 0),
                           int(number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, text);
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
    while (col < m_model->columnCount() - 1 && isColumnHidden(col))
        ++col;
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
    sortBy(column, ascendingNow ? Qt::DescendingOrder : Qt::AscendingOrder);
}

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
        m_footer->setGeometry(vg.left(), vg.bottom() + 1, vg.width(), footerHeight);
        m_footer->raise();
    }
}

void DBGridEh::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (dx != 0)
        m_footer->update();
}

void DBGridEh::setEditableFields(const QStringList &fields)
{
    m_model->setEditableFields(fields);
    setEditTriggers(fields.isEmpty() ? QAbstractItemView::NoEditTriggers
                                     : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
}
