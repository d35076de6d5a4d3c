#pragma once

#include "core/FormShowHook.h"
#include "core/grid/GridColumn.h"
#include "reports/queries/QueryStatements.h"

#include <QDialog>
#include <QSqlDatabase>

class DBGridEh;
class QHBoxLayout;
class QToolButton;
struct CompiledCondition;

namespace reports {

// What a query window is called and where it keeps its things.
struct QueryWindowSetup
{
    const char *objectName; // the global instance name, "frmbookfind"
    QString caption;
    QString layoutName; // database/<x>.txt
    QString printHeading;
    QString tableNames; // for the condition builder
};

// The base of the read-only browse and loan query windows: the grid with
// its layout file, the toolbar's "设置列选", "高级查询", "显示全部",
// "报表打印", "导出数据" and "退出操作", and one way of running a query.
// The window never writes to the database.
class QueryWindow : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    DBGridEh *DBGridEh1 = nullptr;
    QToolButton *SpeedButton13 = nullptr; // "设置列选"
    QToolButton *SpeedButton19 = nullptr; // "高级查询"
    QToolButton *SpeedButton20 = nullptr; // "显示全部"
    QToolButton *SpeedButton23 = nullptr; // "报表打印"
    QToolButton *SpeedButton24 = nullptr; // "导出数据"
    QToolButton *SpeedButton25 = nullptr; // "退出操作"

    // The connection (tests); the data module's main one otherwise.
    void setDatabase(const QSqlDatabase &db) { m_db = db; }
    QSqlDatabase database() const;

    const QueryWindowSetup &setup() const { return m_setup; }

    // Closes the grid's query and opens this one. A database error is shown
    // in the stock error dialog and leaves the query closed.
    bool openQuery(const Query &query);
    // The same without a message; a failure keeps the rows shown before.
    bool tryQuery(const Query &query);

public slots:
    // Subclasses call this one first.
    void FormShow() override;
    void SpeedButton13Click();
    void SpeedButton19Click();
    virtual void SpeedButton20Click() = 0;
    void SpeedButton23Click();
    void SpeedButton24Click();
    void SpeedButton25Click();

protected:
    QueryWindow(const QueryWindowSetup &setup, const GridColumns &columns, QWidget *parent);

    // The window's select with a condition builder's result.
    virtual Query conditionQuery(const CompiledCondition &condition) const = 0;

    // Layout chunks the windows fill: the search bar above the toolbar, and
    // the body row that holds the grid (a tree goes in front of it).
    QHBoxLayout *searchBar() const { return m_searchBar; }
    QHBoxLayout *body() const { return m_body; }
    // A further toolbar button, placed after "显示全部".
    QToolButton *addToolButton(const char *name, const QString &caption);
    // Columns drawn in bold red (the numbers of the loan queries).
    void setEmphasized(const QStringList &fields);

    void hideEvent(QHideEvent *event) override;

private:
    QueryWindowSetup m_setup;
    QSqlDatabase m_db;
    QHBoxLayout *m_searchBar = nullptr;
    QHBoxLayout *m_toolbar = nullptr;
    QHBoxLayout *m_body = nullptr;
    int m_extraButtons = 0;
};

} // namespace reports
