#pragma once

#include "catalogue/items/PagedList.h"

#include <QDialog>
#include <QSqlDatabase>

class DBGridEh;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace catalogue {

// The base of the list windows that page through one table (books,
// periodicals, the browse windows): the current filter with its values, the
// page state, the four page buttons with the page label "p/n", and the
// filters of a class tree and a quick search. A window adds its own layout,
// columns and totals (computeTotals) and calls elseFind.
class PagedListWindow : public QDialog
{
    Q_OBJECT
public:
    // The list's state, read by its commands and by windows it opens.
    ListFilter FilterText;
    int PageSize = kDefaultPageSize;
    qint64 TotalRows = 0;
    int PageCount = 0;
    int CurrentPage = 1;

    DBGridEh *DBGridEh1 = nullptr;
    QWidget *Panel7 = nullptr; // the paging bar
    QPushButton *Button2 = nullptr; // "第一页"
    QPushButton *Button3 = nullptr; // "上一页"
    QPushButton *Button4 = nullptr; // "下一页"
    QPushButton *Button5 = nullptr; // "最后一页"
    QLabel *Label15 = nullptr; // "1/3"

    // The connection (tests, tools); the data module's main one otherwise.
    void setDatabase(const QSqlDatabase &db) { m_db = db; }
    QSqlDatabase database() const;
    KeysetPager &pager() { return m_pager; }
    // The select list of the pages ("*" or quoted columns).
    QString ColumnList() const { return m_pager.selectList(); }

public slots:
    // Makes the filter current, runs the totals and the page count and shows
    // the first page. False when the totals could not be run (shown).
    bool elseFind(const catalogue::ListFilter &filter, const QString &mode = QStringLiteral("f"));
    // Loads page CurrentPage of the current filter.
    bool execSql();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();

signals:
    // A page of the current filter is in the grid (or failed to load).
    void pageLoaded();

protected:
    PagedListWindow(const QString &table, const QString &key, QWidget *parent);

    // Whether elseFind shows the first page before it runs the totals.
    virtual bool pageBeforeTotals() const { return false; }

    // The window's totals of a filter; returns the rows that match. A DbError
    // thrown here is shown and ends the command.
    virtual qint64 computeTotals(const ListFilter &filter) = 0;
    // After the grid got other rows (a page, the marked rows, nothing).
    virtual void listChanged() { }

    QHBoxLayout *pagingLayout() const { return m_pagingLayout; }
    // Rows outside the paging (the marked rows) into the grid.
    bool openRows(const BoundSql &query);

    // The quick search on a column: the trimmed text must not be empty
    // ("请输入查询内容！"); fuzzy finds it anywhere in the column.
    // The emptiness test always trims; asTyped searches for the text with
    // its spaces, as the periodical list does.
    void runQuickSearch(QLineEdit *edit, const QString &column, bool fuzzy, bool asTyped = false);
    // A click on the tree's selected node: its class and every class below
    // it, or the show-all command for showAllWord; nothing without a node.
    void runClassNode(QTreeWidget *tree, const QString &column, const QString &showAllWord);

private:
    bool loadPage(int page);
    void setPageLabel();

    KeysetPager m_pager;
    QSqlDatabase m_db;
    QHBoxLayout *m_pagingLayout = nullptr;
};

} // namespace catalogue
