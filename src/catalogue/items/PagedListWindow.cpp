/*
 * Pages one table through a grid, one page per query. elseFind takes a filter, has the derived
 * window count the matching rows, works out the page count and shows page 1. The page buttons then
 * move CurrentPage and reload through loadPage, which gets its statement from the pager.
 * FilterText, CurrentPage, TotalRows and PageCount are shared by these steps, so elseFind must run
 * before the buttons have anything to move through. Class-tree clicks and quick searches become
 * filters and end in elseFind too, while openRows fills the grid without touching the paging
 * state.
 */
#include "catalogue/items/PagedListWindow.h"

#include "catalogue/trees/ClassTreeView.h"
#include "core/Db.h"
#include "core/Dialect.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "core/grid/DBGridEh.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace catalogue {

namespace {
// The SQL-wait cursor while a page loads.
struct WaitCursor
{
    // Qt stacks override cursors, so each set needs its own restore. Tying the pair to an object's
    // lifetime keeps them balanced on early returns and exceptions.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};
} // namespace

PagedListWindow::PagedListWindow(const QString &table, const QString &key, QWidget *parent)
    : QDialog(parent), m_pager(table, key)
{
    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));

    Panel7 = new QWidget(this);
    Panel7->setObjectName(QStringLiteral("Panel7"));
    m_pagingLayout = new QHBoxLayout(Panel7);
    m_pagingLayout->setContentsMargins(4, 2, 4, 2);
    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, Panel7);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a QDialog are auto-default otherwise, and Enter in a search field would
        // press one of them.
        b->setAutoDefault(false);
        b->setEnabled(false);
        m_pagingLayout->addWidget(b);
        return b;
    };
    Button2 = button("Button2", QStringLiteral("第一页"));
    Button3 = button("Button3", QStringLiteral("上一页"));
    Button4 = button("Button4", QStringLiteral("下一页"));
    Button5 = button("Button5", QStringLiteral("最后一页"));
    connect(Button2, &QPushButton::clicked, this, &PagedListWindow::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &PagedListWindow::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &PagedListWindow::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &PagedListWindow::Button5Click);
    m_pagingLayout->addSpacing(12);
    m_pagingLayout->addWidget(new QLabel(QStringLiteral("页数："), Panel7));
    Label15 = new QLabel(Panel7);
    Label15->setObjectName(QStringLiteral("Label15"));
    m_pagingLayout->addWidget(Label15);
}

QSqlDatabase PagedListWindow::database() const
{
    return Tdm::orMain(m_db);
}

bool PagedListWindow::elseFind(const ListFilter &filter, const QString &mode)
{
    Q_UNUSED(mode) // every caller shows the first page
    FilterText = filter;
    // The page needs no totals: where they are slow, it is loaded and painted first.
    const bool pageFirst = pageBeforeTotals();
    if (pageFirst) {
        CurrentPage = 1;
        // A filter the page cannot be read with fails the totals the same way:
        // it is said once.
        if (!loadPage(1))
            return false;
        // repaint() draws at once. An update() would wait for the event loop, which computeTotals
        // below holds up until it returns.
        if (DBGridEh1->isVisible())
            DBGridEh1->repaint();
    }
    try {
        TotalRows = computeTotals(filter);
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return false;
    }
    PageCount = KeysetPager::pageCount(TotalRows, PageSize);
    // One full page needs no paging: with a PageSize of 50, 50 rows leave the four buttons
    // disabled and 51 enable them.
    const bool paging = TotalRows > PageSize;
    for (QPushButton *b : { Button2, Button3, Button4, Button5 })
        b->setEnabled(paging);
    // A page loaded before the totals only lacks its label, which needs PageCount. Otherwise
    // Button2Click sets page 1 and loads it now.
    if (pageFirst)
        setPageLabel();
    else
        Button2Click();
    return true;
}

void PagedListWindow::setPageLabel()
{
    Label15->setText(QStringLiteral("%1/%2").arg(CurrentPage).arg(PageCount));
}

bool PagedListWindow::loadPage(int page)
{
    const WaitCursor wait;
    const BoundSql q = m_pager.pageQuery(FilterText, page, PageSize);
    const bool ok = DBGridEh1->open(database(), q.sql, q.binds);
    if (!ok) {
        // The text is copied before the grid is closed, so the message does not depend on what
        // close() leaves of it.
        const QString error = DBGridEh1->lastError();
        DBGridEh1->close();
        Messages::instance().error(error);
    }
    // Reached after a failure as well, so an override of listChanged and the receivers of
    // pageLoaded must cope with a closed grid.
    listChanged();
    emit pageLoaded();
    return ok;
}

bool PagedListWindow::execSql()
{
    return loadPage(CurrentPage);
}

void PagedListWindow::Button2Click()
{
    CurrentPage = 1;
    setPageLabel();
    loadPage(1);
}

void PagedListWindow::Button3Click()
{
    // From page 2 this gives 1 and from page 1 it gives 0; both end in Button2Click, which sets
    // CurrentPage back to 1.
    --CurrentPage;
    if (CurrentPage > 1) {
        execSql();
        setPageLabel();
    } else {
        Button2Click();
    }
}

void PagedListWindow::Button4Click()
{
    // With 3 pages, page 2 becomes 3 and page 3 becomes 4; neither is below PageCount, so
    // Button5Click sets CurrentPage to 3.
    ++CurrentPage;
    if (CurrentPage < PageCount) {
        execSql();
        setPageLabel();
    } else {
        Button5Click();
    }
}

void PagedListWindow::Button5Click()
{
    CurrentPage = PageCount;
    setPageLabel();
    execSql();
}

// FilterText and CurrentPage keep their values, so a later execSql brings back the page shown
// before. pageLoaded is not emitted here.
bool PagedListWindow::openRows(const BoundSql &query)
{
    const WaitCursor wait;
    const bool ok = DBGridEh1->open(database(), query.sql, query.binds);
    if (!ok) {
        const QString error = DBGridEh1->lastError();
        DBGridEh1->close();
        Messages::instance().error(error);
    } else {
        DBGridEh1->queryModel()->fetchAll();
    }
    listChanged();
    return ok;
}

void PagedListWindow::runQuickSearch(QLineEdit *edit, const QString &column, bool fuzzy, bool asTyped)
{
    const QString text = asTyped ? edit->text() : edit->text().trimmed();
    if (text.trimmed().isEmpty()) {
        Messages::instance().warning(QStringLiteral("请输入查询内容！"));
        edit->setFocus();
        return;
    }
    // The column is quoted here, so callers pass its bare name.
    elseFind(quickSearchFilter(Dialect::quote(column), text, fuzzy));
}

void PagedListWindow::runClassNode(QTreeWidget *tree, const QString &column, const QString &showAllWord)
{
    const ClassFilter f = selectedClassFilter(tree, column, showAllWord, Dialect::of(database()));
    switch (f.action) {
    case ClassFilter::Action::None:
        return;
    case ClassFilter::Action::ShowAll:
        elseFind({});
        return;
    case ClassFilter::Action::Filter:
        elseFind(ListFilter::of(f.where, f.binds));
        return;
    }
}

} // namespace catalogue
