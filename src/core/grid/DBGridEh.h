#pragma once

#include "core/grid/GridColumn.h"
#include "core/grid/GridQueryModel.h"

#include <QTableView>

class GridFooter;

// The list grid every list window shows its rows in: a row-number first
// column, the list colours, title-click sorting of the whole result, a footer
// with counts and sums over the whole result, fixed row height, lazy fetching.
// The window sets the columns and the query; the grid shows them.
class DBGridEh : public QTableView
{
    Q_OBJECT
public:
    explicit DBGridEh(QWidget *parent = nullptr);

    // The designed columns; they are also the current ones until a layout or
    // the column chooser changes them.
    void setDesignedColumns(const GridColumns &columns);
    GridColumns designedColumns() const { return m_designed; }
    // The current column collection (order, titles, widths, visibility).
    GridColumns columns() const;
    void applyColumns(const GridColumns &columns);

    // Opens a query: SQL text with positional bound values.
    bool open(const QSqlDatabase &db, const QString &sql, const QVariantList &binds = {});
    bool reopen();
    void close();
    bool isOpen() const { return m_model->isOpen(); }
    QString lastError() const { return m_model->lastError(); }

    GridQueryModel *queryModel() const { return m_model; }
    int loadedRows() const { return m_model->loadedRows(); }
    qint64 totalRows() const { return m_model->totalRows(); }

    // Current row (-1 when none) and its values by field name.
    int currentRow() const;
    void setCurrentRow(int row);
    QVariant currentValue(const QString &field) const;
    QVariant value(int row, const QString &field) const { return m_model->value(row, field); }

    void setOddRowTint(bool on) { m_model->setOddRowTint(on); }
    void setLentTint(bool on) { m_model->setLentTint(on); }
    void setStockField(const QString &field) { m_model->setStockField(field); }
    void setRowHeight(int pixels);
    int rowHeight() const { return m_rowHeight; }
    void setShowFooter(bool on);
    void setFootersInBackground(bool on) { m_model->setFootersInBackground(on); }
    bool showFooter() const { return m_showFooter; }
    QString footerText(int column) const { return m_model->footerText(column); }

    // Marks write 选中 of the row whose key field matches, in that table.
    void setMarkTarget(const QString &table, const QString &keyField)
    {
        m_model->setMarkTarget(table, keyField);
    }
    bool toggleMark(int row);
    // Orders the whole result by the column and shows it from its first row;
    // false (nothing changed) for a column without a field or a failed sort.
    bool sortBy(int column, Qt::SortOrder order);
    // In-place editing of these fields (none: read-only); see GridQueryModel.
    void setEditableFields(const QStringList &fields);

public slots:
    // A click on a column title.
    void DBGridEh1TitleClick(int column);

signals:
    void currentRowChanged(int row);
    // Before a sort reads the rows again: a row with edits pending must be
    // posted now, or the sort does not run.
    void sortRequested();

protected:
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void applyColumnGeometry();
    void fitRowsAboveFooter();
    void keepLastRowAboveFooter();

    GridQueryModel *m_model;
    GridFooter *m_footer;
    GridColumns m_designed;
    int m_rowHeight = 22;
    bool m_showFooter = false;
    bool m_inGeometry = false;
};
